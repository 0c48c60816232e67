// The key buffer and the waits: type-ahead, blocking reads, the idle hook, timeouts.
#include <gtest/gtest.h>

#include "headless.h"
#include "platform/clock/clock.h"
#include "platform/term/term.h"
#include "platform/kit/kit.h"

// Checks how the kit reads and waits for keys, using a headless console with scripted input and a
// virtual clock. hl_typeahead makes a key available at once, whereas a key from hl_key arrives
// when the kit waits. Counts of waits, bells, flushes and automatic Escapes show what happened on
// the way. Fixture tests start from a fresh console and clear _kbloop at the end, so a hook cannot
// run on into another test.
static int hook_calls;
static void count_hook(void) { hook_calls++; }

class KitKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        hook_calls = 0;
    }
    void TearDown() override { _kbloop = nullptr; }
};

TEST_F(KitKeys, ReadyNeverBlocksAndSeesOnlyTypeAhead)
{
    hl_key(hl_code('a'));
    EXPECT_EQ(kbready(), 0);
    EXPECT_EQ(hl_waits(), 0);
    hl_typeahead(HK_F1);
    // Looking does not take the key: the getkey that follows still returns F1.
    EXPECT_EQ(kbready(), HK_F1);
    EXPECT_EQ(getkey(), HK_F1);
    EXPECT_EQ(getkey(), hl_code('a'));      // the scripted key came with the wait
    EXPECT_EQ(hl_waits(), 1);
}

TEST_F(KitKeys, AFullBufferDropsFurtherKeysWithABell)
{
    for (int i = 0; i < 35; i++)
        hl_typeahead(hl_code((char)('a' + i % 26)));
    // This look brings the 35 keys into the buffer, so the overflow happens here: 35 - 32 = 3
    // bells. The first 32 are kept, a to z and then a to f.
    kbready();
    EXPECT_EQ(hl_bells(), 3);               // 32 keys fit
    int n = 0;
    while (kbready()) {
        EXPECT_EQ(getkey(), hl_code((char)('a' + n % 26)));
        n++;
    }
    EXPECT_EQ(n, 32);
}

TEST_F(KitKeys, ScreenIsFlushedBeforeEveryWait)
{
    hl_keys({ 'a', 'b' });
    getkey();
    getkey();
    EXPECT_EQ(hl_flushes(), 2);
}

TEST_F(KitKeys, IdleHookRunsWhileWaitingAndDoesNotSpin)
{
    _kbloop = count_hook;
    // The pause is in milliseconds and clock_us in microseconds, so 1000 here is 1000000 below.
    hl_pause(1000);
    hl_key(HK_ENTER);
    uint64_t t0 = clock_us();
    EXPECT_EQ(getkey(), HK_ENTER);
    uint64_t spent = clock_us() - t0;
    EXPECT_GE(spent, 1000000u);
    // One virtual second: a few slices of the wait, not thousands of calls.
    EXPECT_GE(hook_calls, 2);
    EXPECT_LE(hook_calls, 10);
}

TEST_F(KitKeys, IdleHookNotCalledWhenAKeyIsWaiting)
{
    _kbloop = count_hook;
    hl_typeahead('x');
    getkey();
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(KitKeys, TimedWaitAdvancesTheClockByItsTimeout)
{
    uint64_t t0 = clock_us();
    // Longer than the timeout, so no scripted key can end the wait early. The clock is virtual,
    // which is why exactly 300000 can be expected.
    hl_pause(5000);
    kbwait(300);
    EXPECT_EQ(clock_us() - t0, 300000u);
    EXPECT_EQ(kbready(), 0);
    hl_typeahead('k');
    t0 = clock_us();
    kbwait(300);                             // a key is waiting: no wait at all
    EXPECT_EQ(clock_us(), t0);
}

TEST_F(KitKeys, EmptyScriptGivesEscapeAndCountsIt)
{
    EXPECT_EQ(getkey(), HK_ESC);
    EXPECT_EQ(getkey(), HK_ESC);
    EXPECT_EQ(hl_auto_escapes(), 2);
}

TEST_F(KitKeys, WaitkeyFlushesBeforeAndAfter)
{
    hl_typeahead('o');                        // typed before: ignored
    // The callback runs inside the wait, after the first flush, so that flush cannot remove these
    // two keys.
    hl_on_wait([] {
        hl_typeahead('k');
        hl_typeahead('x');                    // typed after the key it took: flushed
    });
    EXPECT_EQ(waitkey(), 'k');
    EXPECT_EQ(kbready(), 0);
}

TEST_F(KitKeys, CallbackSeesTheScreenAsDrawnBeforeTheWait)
{
    wopen(0, 0, 4, 20, 0, 0x1F, 0x1F);
    wcenters(1, 0x1F, "shown");
    std::string seen;
    // Copies the row during the wait; looking after getkey would not prove that it was drawn in
    // time.
    hl_on_wait([&] { seen = hl_window_row(1); });
    hl_key(HK_ENTER);
    getkey();
    EXPECT_NE(seen.find("shown"), std::string::npos);
}

TEST(KitKeysDeath, StuckFlowAbortsLoudly)
{
    // The loop has no exit of its own, so the child process must be ended by the console, with
    // this text on its standard error.
    EXPECT_DEATH({
        headless_start();
        for (;;) getkey();
    }, "empty script");
}

TEST(KitNullConsole, WaitsEndWithEscapeInsteadOfHanging)
{
    console_use(nullptr);
    kbflush();                              // keys another test left in the buffer
    EXPECT_EQ(kbready(), 0);
    EXPECT_EQ(getkey(), HK_ESC);
    // A negative timeout must return as well when there is no console to deliver a key.
    kbwait(-1);
    EXPECT_EQ(getkey(), HK_ESC);
}
