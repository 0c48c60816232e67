// The terminal's wait on a real pseudo-terminal when its key decoder has no room: behind
// the "too small" notice the decoder is not drained, and bytes handed back by a query
// can fill it. A key typed then must be read and dropped, not taken for the terminal's
// end (a read of 0 bytes), which ends the program as a hang-up would.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/kit/kit.h"
#include "platform/term/term.h"
#include "pty_run.h"

namespace {

void set_size(unsigned short rows, unsigned short cols)
{
    struct winsize ws = { rows, cols, 0, 0 };
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &ws);    // the kernel sends the SIGWINCH
}

// Shrinks the window, fills the decoder from the side, has a key typed, waits.
void full_decoder_behind_notice()
{
    set_size(20, 60);
    kbwait(100);                              // the resize is seen: the notice is up
    pty_report("small=%d;", term_too_small() ? 1 : 0);
    std::string side(100, 'a');               // more than the decoder holds
    term_give_input(side.data(), (int)side.size());
    pty_report("KEY?");
    struct pollfd in = { STDIN_FILENO, POLLIN, 0 };
    poll(&in, 1, 5000);                       // the typed key is waiting (5 s at most)
    pty_report("typed=%d;", (in.revents & POLLIN) ? 1 : 0);
    kbwait(200);
    pty_report("alive;");
    set_size(25, 80);
    kbwait(100);
    pty_report("small=%d;ready=%d;", term_too_small() ? 1 : 0, kbready() ? 1 : 0);
}

TEST(TermPoll, AFullDecoderBehindTheNoticeIsNoHangUp)
{
    PtyRun r = run_on_pty({}, {}, "x", full_decoder_behind_notice);
    EXPECT_NE(r.report.find("small=1;"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("typed=1;"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("alive;"), std::string::npos) << r.report;
    // Once the window is large again the bytes handed back are keys as before.
    EXPECT_NE(r.report.find("small=0;ready=1;"), std::string::npos) << r.report;
}

}  // namespace
