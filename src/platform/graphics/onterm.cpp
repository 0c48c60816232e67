// What the terminal adapters (sixel, kitty) share: whether the terminal offers them,
// the area it offers, and the bytes going out to it.
#include <cstdio>
#include <cstring>

#include "platform/graphics/adapt.h"
#include "platform/term/term.h"

bool gr_term_probe(const GrProbe *p, bool forced, bool sixel, bool via_tmux, GrArea *area)
{
    if (!p->term) return false;
    bool passing = p->tmux && p->passed.da;     // tmux lets sequences through
    bool own = sixel ? p->direct.sixel : p->direct.kitty;
    bool outside = sixel ? p->passed.sixel : p->passed.kitty;
    // Forced: through tmux unless tmux shows the pictures itself.
    bool can = via_tmux ? passing && (forced ? !own : outside) : (own || (forced && !passing));
    if (!can) return false;

    *area = { GR_MODE_MIN_W, GR_MODE_MIN_H, 0 };  // what nothing says otherwise: a VGA screen
    const GrAnswers &ans = via_tmux ? p->passed : p->direct;
    bool geo = sixel && ans.geo_w > 0 && ans.geo_h > 0;
    bool win = p->xpix > 0 && p->ypix > 0;
    if (geo) {
        area->w = ans.geo_w;
        area->h = ans.geo_h;
    }
    if (win) {                       // the window bounds what the terminal may allow
        if (!geo || p->xpix < area->w) area->w = p->xpix;
        if (!geo || p->ypix < area->h) area->h = p->ypix;
    }
    // A sixel picture leaves the cursor on the line below it: one text row is kept
    // free so the screen does not scroll the graph's top away.
    if (sixel && p->rows > 0 && (geo || win))
        area->keep_h = (win ? p->ypix : ans.geo_h) / p->rows;
    return true;
}

namespace {

// The terminal's bytes gather here and go out in large writes.
char out_buf[65536];
size_t out_len;

bool via_tmux;                        // the open terminal adapter goes through tmux

void out_write(void *, const char *s, size_t n)
{
    while (n > 0) {
        if (out_len == sizeof out_buf) gr_term_flush();
        size_t take = sizeof out_buf - out_len;
        if (take > n) take = n;
        memcpy(out_buf + out_len, s, take);
        out_len += take;
        s += take;
        n -= take;
    }
}

}   // namespace

GrOut gr_term_out(bool through_tmux) { return GrOut{ out_write, nullptr, through_tmux }; }

int gr_term_open_direct(const char *, int, int)
{
    via_tmux = false;
    return 0;
}

int gr_term_open_tmux(const char *, int, int)
{
    via_tmux = true;
    return 0;
}

GrOut gr_term_picture_out(void) { return gr_term_out(via_tmux); }

bool gr_term_show(bool (*encode)(const unsigned char *pix01, int w, int h, GrOut *o),
                  const unsigned char *pix01, int w, int h)
{
    GrOut o = gr_term_picture_out();
    gr_term_blank(&o);
    bool ok = encode(pix01, w, h, &o);
    gr_term_flush();
    return ok;
}

void gr_term_flush(void)
{
    term_write(out_buf, out_len);
    out_len = 0;
}

// Spaces on black over every row; DECSC and DECRC around them keep the cursor and the
// attributes the text screen's painter believes are set.
void gr_term_blank(GrOut *o)
{
    term_hide_cursor();
    int rows = 0, cols = 0, xp, yp;
    term_size(&rows, &cols, &xp, &yp);
    if (rows > 0 && cols > 0) {
        static const char spaces[64] = "                                                               ";
        char seq[32];
        gr_plain(o, "\0337\033[0;37;40m", 12);
        for (int r = 1; r <= rows; r++) {
            int n = snprintf(seq, sizeof seq, "\033[%d;1H", r);
            gr_plain(o, seq, (size_t)n);
            for (int c = 0; c < cols; c += 63)
                gr_plain(o, spaces, (size_t)(cols - c < 63 ? cols - c : 63));
        }
        gr_plain(o, "\0338", 2);
    }
    gr_plain(o, "\033[H", 3);
}
