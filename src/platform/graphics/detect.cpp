// Detection: what the terminal answers to the graphics queries, what a display offers,
// the table of adapters in detection order, and the choice among them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/clock/clock.h"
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
int gr_tmux_ms = 500;

extern char **environ;

namespace {

// What the terminal answered, asked once a run: its graphics do not change while the
// program runs, and a terminal that offers none would cost a wait on every plot.
struct Asked {
    bool done;
    bool tmux;
    GrAnswers direct, passed;
};
Asked asked;

// Whether tmux passes sequences through to the terminal outside: asked of tmux itself
// (`tmux display-message -p '#{allow-passthrough}'`), since without passthrough the
// wrapped queries are dropped and no second answer would ever end the wait. 1 on,
// 0 off, -1 unknown (no tmux command, an old tmux, no answer within gr_tmux_ms).
int tmux_passthrough()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const char *pane = getenv("TMUX_PANE");
    const char *argv_pane[] = { "tmux", "display-message", "-p", "-t", pane,
                                "#{allow-passthrough}", nullptr };
    const char *argv_here[] = { "tmux", "display-message", "-p", "#{allow-passthrough}",
                                nullptr };
    char *const *argv = (char *const *)(pane && *pane ? argv_pane : argv_here);
    pid_t pid;
    int rc = posix_spawnp(&pid, "tmux", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char out[32];
    size_t len = 0;
    bool ended = false;
    uint64_t deadline = clock_us() + (uint64_t)gr_tmux_ms * 1000;
    while (!ended && len < sizeof out - 1) {
        uint64_t now = clock_us();
        if (now >= deadline) break;
        struct pollfd fd = { fds[0], POLLIN, 0 };
        int r = poll(&fd, 1, (int)((deadline - now + 999) / 1000));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        ssize_t n = read(fds[0], out + len, sizeof out - 1 - len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ended = true;
        else len += (size_t)n;
    }
    close(fds[0]);
    if (!ended) kill(pid, SIGKILL);          // too slow: the answer no longer matters
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    out[len] = 0;
    out[strcspn(out, "\r\n")] = 0;
    // A flag before tmux 3.4 ("0", "1"), a choice since ("off", "on", "all").
    if (strcmp(out, "0") == 0 || strcmp(out, "off") == 0) return 0;
    if (strcmp(out, "1") == 0 || strcmp(out, "on") == 0 || strcmp(out, "all") == 0) return 1;
    return -1;
}

void ask_terminal(bool tmux)
{
    static char q[512], answers[1024], keys[1024];
    // tmux that passes nothing through: only tmux itself is asked, and its own device
    // attributes answer ends the wait.
    bool wrap = tmux && tmux_passthrough() != 0;
    size_t qlen = wrap ? tmux_query(q) : strlen(GR_QUERY);
    if (!wrap) memcpy(q, GR_QUERY, qlen);
    int n = term_ask(q, qlen, answers, (int)sizeof answers, gr_answer_ms,
                     wrap ? two_rounds : one_round);
    int nkeys = 0;
    asked = Asked{};
    gr_parse_answers(answers, n, &asked.direct, wrap ? &asked.passed : nullptr, keys, &nkeys);
    term_give_input(keys, nkeys);
    asked.done = true;
    asked.tmux = tmux;
}

}   // namespace

void gr_probe(GrProbe *p)
{
    *p = GrProbe{};
    p->term = term_active();
    const char *tmux = getenv("TMUX");
    p->tmux = tmux && *tmux;
    if (!p->term) return;
    term_size(&p->rows, &p->cols, &p->xpix, &p->ypix);   // the window may have changed
    if (!asked.done || asked.tmux != p->tmux) ask_terminal(p->tmux);
    p->direct = asked.direct;
    p->passed = asked.passed;
}

void gr_probe_forget(void) { asked = Asked{}; }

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
            *why = grTooSmall;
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
