// metersim's command log as someone watching it sees it: each command a whole line,
// written as the command arrives (the simulator still running), on standard error.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "metersim_pty.h"

namespace {

// One read from the log, waiting at most two seconds for it.
std::string next_write(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) return "(nothing within 2 s)";
    char b[256];
    ssize_t n = read(fd, b, sizeof b);
    return n > 0 ? std::string(b, (size_t)n) : "(end)";
}

TEST(MetersimLog, EachCommandIsOneWholeLineWrittenWhenItArrives)
{
    // A pipe in packet mode: every write() the simulator makes is read back as one
    // piece, so a line sent in parts shows as parts.
    int log[2];
    ASSERT_EQ(pipe2(log, O_DIRECT), 0);
    fcntl(log[0], F_SETFD, FD_CLOEXEC);      // the simulator holds only the writing end
    std::string path;
    int out = -1;
    pid_t pid = start_metersim(METERSIM_BIN_PATH, {}, log[1], &path, &out);
    ASSERT_GT(pid, 0);
    close(log[1]);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    int fd = open_slave(path);
    ASSERT_GE(fd, 0);

    const struct { const char *cmd, *line; } cmds[] = {
        {"DMF", "DMF\n"}, {"DMSR?", "DMSR?\n"}, {"DMT12:00:00\r", "DMT12:00:00\\r\n"},
    };
    for (auto &k : cmds) {
        ASSERT_EQ(write(fd, k.cmd, strlen(k.cmd)), (ssize_t)strlen(k.cmd));
        EXPECT_EQ(next_write(log[0]), k.line);
    }
    close(fd);
    // The log's reader goes first: a simulator stuck writing to a full pipe gets out.
    close(log[0]);
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
        if (waited >= 2000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(20000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(out);
}

}  // namespace
