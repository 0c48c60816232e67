// signals.h - the terminal's signal path: what puts the terminal back when the program
// is ended by a signal or the terminal goes away (private to platform/term/).
//
// Rules for everything in signals.cpp, since it runs inside signal handlers:
//  - only async-signal-safe calls: write(), tcsetattr(), poll(), raise(), signal(),
//    _exit(); no curses, no stdio, no allocation, no locks;
//  - what the handlers send is prepared beforehand, outside any handler: the restore
//    sequence is copied in by sig_install, the tty modes with it;
//  - the functions registered by term_atexit and term_at_quit are bound by the same
//    rules (term.h says so to their callers);
//  - errno is kept by the handlers that return (SIGWINCH).
// Ctrl-C, SIGTERM and SIGHUP: the exit hooks, the restore sequence and the tty modes,
// then the quit note, then _exit(0). SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL: the
// hooks and the restore, then the signal again with its default action. SIGWINCH: one
// byte into the resize pipe, which the terminal's wait polls.
#pragma once
#include <cstddef>
#include <termios.h>

// The longest restore sequence kept.
constexpr int SIG_RESTORE_MAX = 512;

// Makes the resize pipe (once; it stays for the process). False when it cannot be made.
bool sig_open_winch(void);
// The pipe's read end, polled by the terminal's wait; -1 before sig_open_winch.
int  sig_winch_fd(void);
// Empties the pipe: the resizes it announced are being handled.
void sig_drain_winch(void);

// Keeps `restore` (len bytes, cut to SIG_RESTORE_MAX) and the tty modes `tty`, arms the
// path and installs the handlers.
void sig_install(const char *restore, int len, const struct termios *tty);
// Disarms the path: from now on a signal runs the hooks and the quit note but leaves the
// terminal alone (it is being put back by term_stop).
void sig_disarm(void);
// The handlers back to their default actions.
void sig_remove(void);

// Writes all n bytes of s to the terminal (standard output), again after EINTR and after
// a short write; gives up on any other error. Async-signal-safe: the handlers' write and
// the terminal's own.
void sig_write_all(const char *s, size_t n);

// The terminal went away (a read of it ended or failed): nobody to ask, so the program
// ends as a hang-up ends it. Async-signal-safe itself.
[[noreturn]] void sig_hung_up(void);
