// Detection: what the terminal answers to the graphics queries, what a display offers,
// and from that the adapter and the pixel area it can show the graph in.
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"
#include "platform/term/term.h"

namespace {

bool one_round(const char *buf, int n) { return gr_count_da(buf, n) >= 1; }
bool two_rounds(const char *buf, int n) { return gr_count_da(buf, n) >= 2; }

struct QueryBuf { char *buf; size_t len; };

void to_buffer(void *ctx, const char *s, size_t n)
{
    QueryBuf *b = (QueryBuf *)ctx;
    memcpy(b->buf + b->len, s, n);
    b->len += n;
}

// The queries for tmux itself, then the same ones passed through to the terminal
// outside it, each wrapped on its own.
size_t tmux_query(char *q)
{
    QueryBuf b = { q, 0 };
    GrOut o = { to_buffer, &b, false };
    gr_plain(&o, GR_QUERY, strlen(GR_QUERY));
    o.tmux = true;
    for (const char *one : GR_QUERIES) {
        gr_seq_begin(&o);
        gr_seq_put(&o, one, strlen(one));
        gr_seq_end(&o);
    }
    return b.len;
}

}   // namespace

// No answer within this means no: a terminal answers at once, across a network too.
int gr_answer_ms = 200;

void gr_probe(GrProbe *p)
{
    *p = GrProbe{};
    p->term = term_active();
    const char *tmux = getenv("TMUX");
    p->tmux = tmux && *tmux;
    if (p->term) {
        term_size(&p->rows, &p->cols, &p->xpix, &p->ypix);
        static char q[512], answers[1024], keys[1024];
        size_t qlen = p->tmux ? tmux_query(q) : strlen(GR_QUERY);
        if (!p->tmux) memcpy(q, GR_QUERY, qlen);
        int n = term_ask(q, qlen, answers, (int)sizeof answers, gr_answer_ms,
                         p->tmux ? two_rounds : one_round);
        int nkeys = 0;
        gr_parse_answers(answers, n, &p->direct, p->tmux ? &p->passed : nullptr, keys, &nkeys);
        term_give_input(keys, nkeys);
    }
    // The display is asked only where the terminal cannot show the graph itself: no
    // connection to it is made for nothing.
    bool term_shows = p->direct.sixel || p->direct.kitty
                   || (p->tmux && p->passed.da && (p->passed.sixel || p->passed.kitty));
    if (!term_shows) p->x11 = gr_x11_screen(&p->x_w, &p->x_h);
}

GrAdapter gr_choose(const GrProbe *p, GrAdapter forced, bool is_forced, bool *via_tmux)
{
    *via_tmux = false;
    bool passed = p->tmux && p->passed.da;      // tmux lets sequences through
    if (is_forced) {
        switch (forced) {
        case GR_SIXEL:
        case GR_KITTY: {
            if (!p->term) return GR_NONE;
            // Through tmux unless tmux shows the pictures itself.
            bool own = forced == GR_SIXEL ? p->direct.sixel : p->direct.kitty;
            *via_tmux = passed && !own;
            return forced;
        }
        case GR_X11: return p->x11 ? GR_X11 : GR_NONE;
        case GR_PNG: return GR_PNG;
        default: return GR_NONE;
        }
    }
    if (p->term && p->direct.sixel) return GR_SIXEL;
    if (p->term && p->direct.kitty) return GR_KITTY;
    if (p->term && passed && p->passed.sixel) {
        *via_tmux = true;
        return GR_SIXEL;
    }
    if (p->term && passed && p->passed.kitty) {
        *via_tmux = true;
        return GR_KITTY;
    }
    if (p->x11) return GR_X11;
    return GR_NONE;
}

void gr_area(const GrProbe *p, GrAdapter a, bool via_tmux, int *w, int *h, int *keep_h)
{
    *keep_h = 0;
    *w = GR_MODE_MIN_W;              // what nothing says otherwise: a VGA screen
    *h = GR_MODE_MIN_H;
    if (a == GR_X11) {
        // A window of the graph's own size, unless the screen is smaller.
        if (p->x_w < *w) *w = p->x_w;
        if (p->x_h < *h) *h = p->x_h;
        return;
    }
    if (a != GR_SIXEL && a != GR_KITTY) return;
    const GrAnswers &ans = via_tmux ? p->passed : p->direct;
    bool geo = a == GR_SIXEL && ans.geo_w > 0 && ans.geo_h > 0;
    bool win = p->xpix > 0 && p->ypix > 0;
    if (geo) {
        *w = ans.geo_w;
        *h = ans.geo_h;
    }
    if (win) {                       // the window bounds what the terminal may allow
        if (!geo || p->xpix < *w) *w = p->xpix;
        if (!geo || p->ypix < *h) *h = p->ypix;
    }
    // A sixel picture leaves the cursor on the line below it: one text row is kept
    // free so the screen does not scroll the graph's top away.
    if (a == GR_SIXEL && p->rows > 0 && (geo || win)) {
        *keep_h = (win ? p->ypix : ans.geo_h) / p->rows;
    }
}
