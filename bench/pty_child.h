// pty_child.h - runs the built program on a pseudo-terminal for the benchmarks.
//
// The child gets an 80 x 25 terminal, TERM=xterm-256color, a fresh XDG_CONFIG_HOME and
// working directory. While the benchmark waits for a text, the terminal's queries that
// the program may send (device attributes, cursor position) are answered as a terminal
// would, so nothing waits on a reply that never comes.
#pragma once
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

struct PtyChild {
    pid_t pid = -1;
    int fd = -1;
    std::string out;        // everything read so far (its tail is searched)
};

inline uint64_t bench_now_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000 + (uint64_t)ts.tv_nsec / 1000;
}

// The program's absolute path (the child changes directory before it starts it).
inline const char *bench_program(int argc, char **argv)
{
    static char path[4096];
    const char *p = argc > 1 ? argv[1] : getenv("GLYMARK_BIN");
    if (!p || !*p) {
        fprintf(stderr, "usage: %s PATH-TO-GLYMARK (or set GLYMARK_BIN)\n", argv[0]);
        exit(2);
    }
    if (!realpath(p, path)) {
        perror(p);
        exit(2);
    }
    return path;
}

inline bool pty_spawn(PtyChild *c, const char *program, const char *dir)
{
    struct winsize ws = { 25, 80, 0, 0 };
    c->out.clear();
    c->pid = forkpty(&c->fd, nullptr, nullptr, &ws);
    if (c->pid < 0) return false;
    if (c->pid == 0) {
        std::string cfg = std::string(dir) + "/config";
        mkdir(cfg.c_str(), 0700);
        setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
        setenv("HOME", dir, 1);
        setenv("TERM", "xterm-256color", 1);
        if (chdir(dir) != 0) _exit(127);
        execl(program, program, (char *)nullptr);
        _exit(127);
    }
    return true;
}

inline void pty_answer_queries(PtyChild *c, size_t from)
{
    size_t at = from > 8 ? from - 8 : 0;
    for (;;) {
        size_t da = c->out.find("\033[c", at), da0 = c->out.find("\033[0c", at);
        size_t cpr = c->out.find("\033[6n", at);
        size_t next = std::min(std::min(da, da0), cpr);
        if (next == std::string::npos) break;
        if (next == cpr) {
            if (write(c->fd, "\033[25;80R", 8) < 0) break;
        } else if (write(c->fd, "\033[?62;22c", 9) < 0) {
            break;
        }
        at = next + 3;
    }
}

// Reads until `text` has appeared since byte `from` of the output; false at the deadline
// or when the child ends first.
inline bool pty_wait_for(PtyChild *c, const char *text, size_t from, int timeout_ms)
{
    uint64_t deadline = bench_now_us() + (uint64_t)timeout_ms * 1000;
    for (;;) {
        if (c->out.find(text, from) != std::string::npos) return true;
        uint64_t now = bench_now_us();
        if (now >= deadline) return false;
        struct pollfd p = { c->fd, POLLIN, 0 };
        int n = poll(&p, 1, (int)((deadline - now) / 1000) + 1);
        if (n < 0) return false;
        if (n == 0) continue;
        char buf[4096];
        ssize_t got = read(c->fd, buf, sizeof buf);
        if (got <= 0) return false;
        size_t before = c->out.size();
        c->out.append(buf, (size_t)got);
        pty_answer_queries(c, before);
    }
}

// Reads (and drops) output for `ms` milliseconds, answering queries.
inline void pty_drain(PtyChild *c, int ms)
{
    pty_wait_for(c, "\001never\001", c->out.size(), ms);
}

// User + system CPU time of a process in seconds, or -1.
inline double pty_cpu_seconds(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *p = strrchr(buf, ')');        // the command name may hold blanks
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state (3) ... utime (14), stime (15).
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
               &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

inline void pty_finish(PtyChild *c)
{
    if (c->pid > 0) {
        if (write(c->fd, "\033", 1) < 0) { /* gone already */ }
        for (int i = 0; i < 50; i++) {
            pty_drain(c, 20);
            if (waitpid(c->pid, nullptr, WNOHANG) == c->pid) { c->pid = -1; break; }
        }
        if (c->pid > 0) {
            kill(c->pid, SIGKILL);
            waitpid(c->pid, nullptr, 0);
        }
    }
    if (c->fd >= 0) close(c->fd);
    c->fd = -1;
    c->pid = -1;
}
