// The X11 window on a real X server (Xvfb): when the server goes away during a graph,
// the program goes on and the graph's wait ends as by Escape. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/term/term.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"
#include "pty_run.h"

namespace {

// Starts Xvfb on a display it picks; its number, or -1 (pid 0) when it cannot start.
int start_xvfb(pid_t *pid)
{
    *pid = 0;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t p = fork();
    if (p == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
               "-nolisten", "tcp", (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string got;
    char buf[32];
    struct pollfd pf = { fds[0], POLLIN, 0 };
    while (got.find('\n') == std::string::npos && poll(&pf, 1, 10000) > 0) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    close(fds[0]);
    if (got.find('\n') == std::string::npos) {
        if (p > 0) { kill(p, SIGKILL); waitpid(p, nullptr, 0); }
        return -1;
    }
    *pid = p;
    return atoi(got.c_str());
}

TEST(GraphicsX11, AServerThatGoesAwayEndsTheWaitAsEscape)
{
    pid_t xvfb;
    int display = start_xvfb(&xvfb);
    if (display < 0) GTEST_SKIP() << "Xvfb cannot start here";
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    int w = 0, h = 0;
    ASSERT_TRUE(gr_x11_screen(&w, &h));
    ASSERT_TRUE(gr_x11_open(640, 480));
    std::vector<unsigned char> pix(640 * 480, 0);
    gr_x11_show(pix.data(), 640, 480);

    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    ConEvent ev = {};
    bool got = false;
    for (int i = 0; i < 200 && !got; i++) {
        got = gr_x11_event(&ev);
        if (!got) {
            struct pollfd pf = { gr_x11_fd(), POLLIN, 0 };
            poll(&pf, 1, 10);
        }
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(ev.type, ConEvent::KEY);
    EXPECT_EQ(ev.key, 0x011B);
    gr_x11_show(pix.data(), 640, 480);   // nothing more goes to the lost display
    gr_x11_close();
    EXPECT_EQ(gr_x11_fd(), -1);
    EXPECT_FALSE(gr_x11_screen(&w, &h)); // and a later plot finds no server
    unsetenv("DISPLAY");
}

// The program side: the graph entered on what detection chooses, then left.
void open_and_close()
{
    int w = 0, h = 0;
    int rc = gr_display_open(&w, &h);
    pty_report("open=%d %dx%d;", rc, w, h);
    if (rc > 0) gr_display_close();
}

// xterm -ti vt340 with its default font: a sixel area of 480 x 325, too small for the
// graph. With a display there the graph goes to a window; without one it is refused.
TEST(GraphicsX11, ASixelTerminalTooSmallGivesWayToTheWindow)
{
    const std::string small_vt340 = "\033[?2;0;480;325S\033[?63;1;2;4;6;9;15;16;22;28c";
    pid_t xvfb;
    int display = start_xvfb(&xvfb);
    if (display < 0) GTEST_SKIP() << "Xvfb cannot start here";
    std::string d = ":" + std::to_string(display);
    PtyRun with = run_on_pty({ { "DISPLAY", d.c_str() } }, { small_vt340 }, "", open_and_close);
    PtyRun without = run_on_pty({}, { small_vt340 }, "", open_and_close);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    EXPECT_NE(with.report.find("open=13 640x480;"), std::string::npos) << with.report;
    EXPECT_NE(without.report.find("open=-9 "), std::string::npos) << without.report;
}

}   // namespace
