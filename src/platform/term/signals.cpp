// The terminal's signal path: the handlers of the ending, fatal and resize signals and
// the hang-up, on the restore sequence prepared at start. The rules are in signals.h.
#include "platform/term/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/term/term.h"

namespace {

volatile sig_atomic_t armed;         // the restore sequence is to be sent
struct termios tty_found;            // tty modes at start, put back at the end
char restore_seq[SIG_RESTORE_MAX];   // sent on every way out
int restore_len;
int winch_pipe[2] = { -1, -1 };      // SIGWINCH -> the terminal's poll()

void (*exit_hooks[8])(void);
volatile sig_atomic_t n_exit_hooks;
void (*quit_note)(bool hang_up);     // the last word after an ending signal

const int quit_signals[] = { SIGINT, SIGTERM, SIGHUP };
const int fatal_signals[] = { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };


void restore_from_signal()
{
    for (int i = 0; i < n_exit_hooks; i++)
        exit_hooks[i]();
    if (armed) {
        sig_write_all(restore_seq, (size_t)restore_len);
        tcsetattr(STDIN_FILENO, TCSANOW, &tty_found);
    }
}

// Ctrl-C, SIGTERM, SIGHUP: the terminal put back, then the last word (what was not
// saved). A hang-up waits for nothing: the terminal is gone.
void on_quit_signal(int sig)
{
    restore_from_signal();
    if (quit_note) quit_note(sig == SIGHUP);
    _exit(0);
}

void on_fatal_signal(int sig)
{
    restore_from_signal();
    signal(sig, SIG_DFL);
    raise(sig);                      // delivered with the default action on return
}

void on_winch(int)
{
    int saved = errno;
    char c = 1;
    if (write(winch_pipe[1], &c, 1) < 0) { /* pipe full: a wake-up is pending anyway */ }
    errno = saved;
}

void set_handler(int sig, void (*fn)(int), int flags)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

}   // namespace

bool sig_open_winch(void)
{
    return winch_pipe[0] >= 0 || pipe2(winch_pipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

int sig_winch_fd(void) { return winch_pipe[0]; }

void sig_drain_winch(void)
{
    char buf[64];
    while (read(winch_pipe[0], buf, sizeof buf) > 0) {}
}

void sig_install(const char *restore, int len, const struct termios *tty)
{
    restore_len = len < 0 ? 0 : len > SIG_RESTORE_MAX ? SIG_RESTORE_MAX : len;
    memcpy(restore_seq, restore, (size_t)restore_len);
    tty_found = *tty;
    armed = 1;
    for (int s : quit_signals) set_handler(s, on_quit_signal, 0);
    for (int s : fatal_signals) set_handler(s, on_fatal_signal, SA_RESETHAND);
    set_handler(SIGWINCH, on_winch, SA_RESTART);
}

void sig_disarm(void) { armed = 0; }

void sig_remove(void)
{
    for (int s : quit_signals) set_handler(s, SIG_DFL, 0);
    for (int s : fatal_signals) set_handler(s, SIG_DFL, 0);
    set_handler(SIGWINCH, SIG_DFL, 0);
}

void sig_hung_up(void)
{
    restore_from_signal();
    if (quit_note) quit_note(true);
    _exit(0);
}

void term_at_quit(void (*fn)(bool hang_up))
{
    quit_note = fn;
}

void term_atexit(void (*fn)(void))
{
    if (fn && n_exit_hooks < (sig_atomic_t)(sizeof exit_hooks / sizeof exit_hooks[0])) {
        exit_hooks[n_exit_hooks] = fn;
        n_exit_hooks = n_exit_hooks + 1;
    }
}

void sig_write_all(const char *s, size_t n)
{
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= (size_t)w;
    }
}
