// Keys typed while the program is busy, on a real pseudo-terminal: thrown away whole
// by kbflush, a lone Escape among them, which the terminal would otherwise settle only
// after its timeout and hand to the next wait.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/kit/kit.h"
#include "pty_run.h"

namespace {

// Busy until the keys are there (nothing reads them; the terminal's side types them in
// one write, so they arrive together), at most two seconds.
void busy_until_typed()
{
    pty_report("KEY?");
    struct pollfd in = { STDIN_FILENO, POLLIN, 0 };
    poll(&in, 1, 2000);
}

// Busy while the keys come, then flushes, then looks for 200 ms.
void busy_then_flush()
{
    busy_until_typed();
    kbflush();
    kbwait(200);
    pty_report("left=%d;", kbready() ? 1 : 0);
}

// The same keys read without a flush: the Escape is a key.
void busy_then_read()
{
    busy_until_typed();
    pty_report("key=%02x;", getkey() & 0xFF);
}

TEST(TermFlush, KeysTypedWhileBusyAreThrownAwayAnEscapeToo)
{
    for (const char *keys : {"\033", "x\033", "x"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(keys)));
        PtyRun r = run_on_pty({}, {}, keys, busy_then_flush);
        EXPECT_NE(r.report.find("left=0;"), std::string::npos) << r.report;
    }
    PtyRun r = run_on_pty({}, {}, "\033", busy_then_read);
    EXPECT_NE(r.report.find("key=1b;"), std::string::npos) << r.report;
}

}  // namespace
