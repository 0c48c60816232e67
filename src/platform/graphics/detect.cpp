// Detection: what the terminal answers to the graphics queries, what a display offers,
// the table of adapters in detection order, and the choice among them.
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"
#include "platform/graphics/graphics.h"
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

// Every terminal answers Primary Device Attributes, and its answer ends the wait at
// once: the limit only counts where nothing answers, or over a slow link (ssh), where
// an answer after 200 ms is no rare thing. 1.5 s is the choice: generous for a slow
// link, short enough for a terminal that answers nothing.
int gr_answer_ms = 1500;

void gr_probe(GrProbe *p)
{
    *p = GrProbe{};
    p->term = term_active();
    const char *tmux = getenv("TMUX");
    p->tmux = tmux && *tmux;
    if (!p->term) return;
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

// The display is asked only when an adapter needs it: no connection to it is made for
// a terminal that shows the graph itself.
bool gr_probe_display(GrProbe *p)
{
    if (!p->x_asked) {
        p->x_asked = true;
        p->x11 = gr_x11_screen(&p->x_w, &p->x_h);
    }
    return p->x11;
}

const GrAdapterOps *const GR_ADAPTERS[6] = {
    &gr_sixel, &gr_kitty, &gr_sixel_tmux, &gr_kitty_tmux, &gr_x11, &gr_png,
};

// The one place an adapter is chosen.
const GrAdapterOps *gr_choose(GrProbe *p, bool forced, GrAdapter want, GrArea *area,
                              int *why)
{
    *why = grNotDetected;
    for (const GrAdapterOps *a : GR_ADAPTERS) {
        if (forced ? a->driver != want : !a->detected) continue;
        GrArea got = {};
        if (!a->probe(p, forced, &got)) continue;
        // Too small to show the graph at all: the next adapter may do.
        if (got.w < GR_SHOW_MIN_W || got.h < GR_SHOW_MIN_H) {
            *why = -9;
            continue;
        }
        *area = got;
        return a;
    }
    return nullptr;
}

void gr_probe_release(GrProbe *p, const GrAdapterOps *keep)
{
    if (p->x_asked && keep != &gr_x11) gr_x11_close();
    p->x_asked = p->x11 = false;
}
