// The pseudo-terminal harness: the program part in a child on the pty's slave side,
// the terminal's part here on its master side.
#include "pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/term/term.h"
#include "platform/graphics/adapt.h"
#include "platform/kit/kit.h"

// Forks the program part onto a pseudo-terminal and acts as its terminal from the parent. Screen
// output comes back through the pty's master, while pty_report's text takes a separate pipe, so
// the two do not mix. The parent answers queries and types keys until that pipe closes or time
// runs out, then drains the pty and collects the child. report_fd is set in the child alone, so
// pty_report works only from inside the program part.
static int report_fd = -1;
void pty_report(const char *fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (write(report_fd, buf, (size_t)n) < 0) _exit(3);
}

PtyRun run_on_pty(const std::vector<std::pair<const char *, const char *>> &env,
                  const std::vector<std::string> &answers, const std::string &keys,
                  const std::function<void()> &program)
{
    PtyRun run;
    int pipefd[2];
    // A failed set-up returns with status still -1 and both texts empty.
    if (pipe(pipefd) != 0) return run;
    // Rows, columns, then pixels: each cell is 10 wide and 20 high.
    struct winsize ws = { 25, 80, 800, 500 };
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return run;
    if (pid == 0) {
        close(pipefd[0]);
        report_fd = pipefd[1];
        setenv("TERM", "xterm", 1);
        unsetenv("TMUX");
        unsetenv("DISPLAY");
        unsetenv("GLYMARK_GRAPHICS");
        // Applied after the variables above are cleared, so a test can set them again on purpose.
        for (auto &e : env) setenv(e.first, e.second, 1);
        // Answers come at once, however busy the machine: only a terminal that does not
        // answer waits the whole time, so it gets the program's own.
        for (const std::string &a : answers)
            if (gr_count_da(a.data(), (int)a.size()) > 0) gr_answer_ms = 3000;
        if (!term_start()) _exit(2);
        videoinit();
        program();
        term_stop();
        _exit(0);
    }
    // With the parent's copy of the write end open, the pipe would never report its end and the
    // loop would run to the time limit.
    close(pipefd[1]);
    size_t answered = 0, looked = 0;
    bool typed = false, pipe_open = true;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pipe_open && std::chrono::steady_clock::now() < end) {
        struct pollfd fds[2] = { { master, POLLIN, 0 }, { pipefd[0], POLLIN, 0 } };
        if (poll(fds, 2, 100) < 0) break;
        char buf[65536];
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) run.out.append(buf, (size_t)n);
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(pipefd[0], buf, sizeof buf);
            if (n > 0) run.report.append(buf, (size_t)n);
            else pipe_open = false;
        }
        size_t at;
        // The search covers the collected output, not the latest read, so a query split over two
        // reads is still found. Queries beyond the last answer get none.
        while ((at = run.out.find("\033[c", looked)) != std::string::npos) {
            looked = at + 3;
            if (answered < answers.size()) {
                const std::string &a = answers[answered++];
                if (write(master, a.data(), a.size()) < 0) break;
            }
        }
        if (!typed && run.report.find("KEY?") != std::string::npos) {
            typed = true;
            if (write(master, keys.data(), keys.size()) < 0) break;
        }
    }
    // What is still on its way, then the program's end.
    for (;;) {
        struct pollfd fd = { master, POLLIN, 0 };
        char buf[65536];
        if (poll(&fd, 1, 50) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        run.out.append(buf, (size_t)n);
    }
    // A child that has already exited keeps its own exit status; one still running is reported as
    // killed by the signal.
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
    close(master);
    close(pipefd[0]);
    return run;
}

