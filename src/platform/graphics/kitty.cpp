// The kitty graphics protocol adapter: the picture sent as a PNG (f=100), base64 in
// chunks, directly or through tmux; deleted again before the text screen comes back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"

namespace {

const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes to four base64 characters; n < 3 pads with '='.
void b64_group(const unsigned char *in, int n, char *out)
{
    unsigned v = (unsigned)in[0] << 16 | (n > 1 ? (unsigned)in[1] << 8 : 0u)
               | (n > 2 ? in[2] : 0u);
    out[0] = b64[(v >> 18) & 63];
    out[1] = b64[(v >> 12) & 63];
    out[2] = n > 1 ? b64[(v >> 6) & 63] : '=';
    out[3] = n > 2 ? b64[v & 63] : '=';
}

void send_chunk(GrOut *o, const char *keys, const char *data, size_t n)
{
    gr_seq_begin(o);
    gr_seq_put(o, "\033_G", 3);
    gr_seq_put(o, keys, strlen(keys));
    gr_seq_put(o, ";", 1);
    gr_seq_put(o, data, n);
    gr_seq_put(o, "\033\\", 2);
    gr_seq_end(o);
}

// The PNG gathers here before it is cut into chunks; it grows as pictures need.
struct Bytes { unsigned char *p; size_t len, cap; };

bool put_bytes(void *ctx, const unsigned char *data, size_t n)
{
    Bytes *b = (Bytes *)ctx;
    if (b->len + n > b->cap) {
        size_t cap = b->cap ? b->cap : 65536;
        while (cap < b->len + n) cap *= 2;
        unsigned char *grown = (unsigned char *)realloc(b->p, cap);
        if (!grown) return false;
        b->p = grown;
        b->cap = cap;
    }
    memcpy(b->p + b->len, data, n);
    b->len += n;
    return true;
}

Bytes png;

bool probe_direct(GrProbe *p, bool forced, GrArea *a)
{
    return gr_term_probe(p, forced, false, false, a);
}

bool probe_tmux(GrProbe *p, bool forced, GrArea *a)
{
    return gr_term_probe(p, forced, false, true, a);
}

// The same id every time: a new picture replaces the one shown.
bool encode(const unsigned char *pix01, int w, int h, GrOut *o)
{
    return gr_kitty_encode(pix01, w, h, GR_KITTY_ID, o);
}

bool show(const unsigned char *pix01, int w, int h, bool)
{
    return gr_term_show(encode, pix01, w, h);
}

void hide(void)
{
    GrOut o = gr_term_picture_out();
    gr_kitty_delete(GR_KITTY_ID, &o);
    gr_term_flush();
}

void close_kitty(void)
{
    hide();
    free(png.p);
    png = Bytes{};
}

}   // namespace

bool gr_kitty_encode(const unsigned char *pix01, int w, int h, int id, GrOut *o)
{
    png.len = 0;
    if (!gr_png_encode(pix01, w, h, put_bytes, &png)) return false;
    // A chunk holds 4096 characters of base64: 3072 bytes of the PNG.
    constexpr size_t RAW = GR_KITTY_CHUNK / 4 * 3;
    static char text[GR_KITTY_CHUNK];
    size_t done = 0;
    bool first = true;
    while (first || done < png.len) {
        size_t n = png.len - done < RAW ? png.len - done : RAW;
        int len = 0;
        for (size_t i = 0; i < n; i += 3, len += 4)
            b64_group(png.p + done + i, n - i < 3 ? (int)(n - i) : 3, text + len);
        done += n;
        int more = done < png.len ? 1 : 0;
        char keys[96];
        if (first)
            snprintf(keys, sizeof keys, "a=T,f=100,i=%d,C=1,q=2,m=%d", id, more);
        else
            snprintf(keys, sizeof keys, "m=%d,q=2", more);
        send_chunk(o, keys, text, (size_t)len);
        first = false;
    }
    return true;
}

void gr_kitty_delete(int id, GrOut *o)
{
    char seq[64];
    int n = snprintf(seq, sizeof seq, "\033_Ga=d,d=I,i=%d,q=2\033\\", id);
    gr_seq_begin(o);
    gr_seq_put(o, seq, (size_t)n);
    gr_seq_end(o);
}

const GrAdapterOps gr_kitty = {
    .driver = GR_KITTY, .name = "kitty", .detected = true, .via_tmux = false,
    .on_terminal = true, .probe = probe_direct, .open = gr_term_open_direct, .show = show,
    .hide = hide, .close = close_kitty,
};
const GrAdapterOps gr_kitty_tmux = {
    .driver = GR_KITTY, .name = "kitty", .detected = true, .via_tmux = true,
    .on_terminal = true, .probe = probe_tmux, .open = gr_term_open_tmux, .show = show,
    .hide = hide, .close = close_kitty,
};
