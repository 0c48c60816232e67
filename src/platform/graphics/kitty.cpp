// The kitty graphics protocol: the picture sent as raw RGB pixels, base64 in chunks.
#include <cstdio>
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

}   // namespace

void gr_kitty_encode(const unsigned char *pix01, int w, int h, int id, GrOut *o)
{
    // A chunk holds 4096 characters of base64: 3072 bytes, 1024 pixels of RGB.
    constexpr int RAW = GR_KITTY_CHUNK / 4 * 3;
    static unsigned char raw[RAW];
    static char text[GR_KITTY_CHUNK];
    long pixels = (long)w * h, done = 0;
    bool first = true;
    while (first || done < pixels) {
        int n = 0;
        while (n < RAW && done < pixels) {
            unsigned char c = pix01[done++] ? 255 : 0;
            raw[n++] = c;
            raw[n++] = c;
            raw[n++] = c;
        }
        int len = 0;
        for (int i = 0; i < n; i += 3, len += 4)
            b64_group(raw + i, n - i < 3 ? n - i : 3, text + len);
        int more = done < pixels ? 1 : 0;
        char keys[96];
        if (first)
            snprintf(keys, sizeof keys, "a=T,f=24,s=%d,v=%d,i=%d,C=1,q=2,m=%d", w, h, id, more);
        else
            snprintf(keys, sizeof keys, "m=%d,q=2", more);
        send_chunk(o, keys, text, (size_t)len);
        first = false;
    }
}

void gr_kitty_delete(int id, GrOut *o)
{
    char seq[64];
    int n = snprintf(seq, sizeof seq, "\033_Ga=d,d=I,i=%d,q=2\033\\", id);
    gr_seq_begin(o);
    gr_seq_put(o, seq, (size_t)n);
    gr_seq_end(o);
}
