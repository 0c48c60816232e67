// Where the adapters' bytes go, wrapped for tmux passthrough when the graph goes through
// tmux to the terminal outside it.
#include <cstring>

#include "platform/graphics/adapt.h"

void gr_seq_begin(GrOut *o)
{
    if (o->tmux) o->write(o->ctx, "\033Ptmux;", 7);
}

// Inside the passthrough every ESC is doubled, so tmux takes none of them as the end.
void gr_seq_put(GrOut *o, const char *s, size_t n)
{
    if (!o->tmux) {
        o->write(o->ctx, s, n);
        return;
    }
    while (n > 0) {
        const char *esc = (const char *)memchr(s, '\033', n);
        size_t run = esc ? (size_t)(esc - s) + 1 : n;
        o->write(o->ctx, s, run);
        if (esc) o->write(o->ctx, "\033", 1);
        s += run;
        n -= run;
    }
}

void gr_seq_end(GrOut *o)
{
    if (o->tmux) o->write(o->ctx, "\033\\", 2);
}

void gr_plain(GrOut *o, const char *s, size_t n) { o->write(o->ctx, s, n); }
