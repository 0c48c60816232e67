// mschar: earlier keys ignored, button rules, extended keys, the pause after.
#include <gtest/gtest.h>

#include "headless.h"
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "ui/mschar.h"

// Drives mschar with scripted keys and mouse events and checks the byte it answers. What is queued
// ahead with hl_typeahead or hl_typeahead_mouse must be ignored, while hl_key, hl_mouse and
// hl_click supply the input that answers. Tests that use the mouse call with_mouse first, since
// msinit has to succeed before buttons count.
class Mschar : public ::testing::Test {
protected:
    void SetUp() override { headless_start(true); }
    void with_mouse() { ASSERT_NE(msinit(), 0); }
};

TEST_F(Mschar, IgnoresKeysTypedBeforeTheCall)
{
    hl_typeahead(hl_code('a'));
    hl_typeahead(HK_ESC);
    hl_key(hl_code('z'));
    EXPECT_EQ(mschar(), 'z');
}

TEST_F(Mschar, KeysAndTheirResults)
{
    // Plain keys answer with their low byte: 0x1E61 gives 0x61, which is 'a', and 0x3920 gives a
    // space.
    struct { uint16_t key; unsigned char want; } cases[] = {
        { 0x1E61, 'a' }, { HK_ENTER, 0x0D }, { HK_ESC, 0 }, { HK_UP, 72 },
        { HK_F1, 0x3B }, { HK_DEL, 83 }, { 0x3920, ' ' },
    };
    for (auto &k : cases) {
        hl_key(k.key);
        EXPECT_EQ(mschar(), k.want) << std::hex << k.key;
    }
}

TEST_F(Mschar, WaitsHalfASecondAfterTheKey)
{
    hl_key(hl_code('q'));
    uint64_t t0 = clock_us();
    mschar();
    // The equality is exact, so waiting for the key itself must take no time on this clock.
    EXPECT_EQ(clock_us() - t0, 500000u);
}

TEST_F(Mschar, ButtonsAlone)
{
    with_mouse();
    struct { int buttons; unsigned char want; } cases[] = { { 1, 0x0D }, { 2, 0 } };
    for (auto &k : cases) {
        hl_mouse(k.buttons, 100, 100);        // pressed and still held
        EXPECT_EQ(mschar(), k.want) << k.buttons;
        hl_typeahead_mouse(0, 100, 100);      // let go before the next call
    }
}

TEST_F(Mschar, ClickWithPressAndReleaseTogetherCounts)
{
    with_mouse();
    hl_click(3, 3, 0);
    EXPECT_EQ(mschar(), 0x0D);
    hl_click(3, 3, 1);
    EXPECT_EQ(mschar(), 0);
}

TEST_F(Mschar, BothButtonsCountAsNothing)
{
    with_mouse();
    hl_mouse(3, 10, 10);
    hl_mouse(0, 10, 10);
    hl_key(hl_code('k'));
    EXPECT_EQ(mschar(), 'k');
}

TEST_F(Mschar, WaitingKeyWinsOverHeldButton)
{
    with_mouse();
    // Both events are queued from inside the wait, because mschar would discard them if they came
    // before the call.
    hl_on_wait([] {
        hl_typeahead_mouse(2, 10, 10);        // right held (alone it would be Escape)
        hl_typeahead(hl_code('y'));
    });
    EXPECT_EQ(mschar(), 'y');
}

TEST_F(Mschar, ClickMadeBeforeTheCallDoesNotCount)
{
    with_mouse();
    hl_typeahead_mouse(1, 10, 10);
    hl_typeahead_mouse(0, 10, 10);
    hl_key(hl_code('n'));
    EXPECT_EQ(mschar(), 'n');
}

TEST_F(Mschar, MouseIgnoredWithoutDriver)
{
    headless_start(false);
    EXPECT_EQ(msinit(), 0);
    hl_mouse(2, 10, 10);
    hl_key(hl_code('m'));
    EXPECT_EQ(mschar(), 'm');
}
