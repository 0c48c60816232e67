// The mouse: driver state from the console's reports, and the kit's rules for menus,
// fields and lists (left release Enter, right release Escape, pointer zones as arrows,
// keyboard first, releases before a key read forgotten).
#include <gtest/gtest.h>

#include <cstring>

#include "headless.h"
#include "platform/kit/kit.h"

class KitMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start(true);
        ASSERT_NE(msinit(), 0);
        ASSERT_EQ(_mouse, 1);
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    }
    void column_menu()
    {
        static const char *text[] = { "View", "Download", "Read", "Clear" };
        static const char keys[] = "VDRC";
        for (int i = 0; i < 4; i++) wmenudef(4 + 2 * i, 25, 0x1F, text[i], keys[i], 0x1E, nullptr);
    }
};

TEST(KitMouseInit, NoMouseWithoutConsoleSupport)
{
    headless_start(false);
    EXPECT_EQ(msinit(), 0);
    EXPECT_EQ(_mouse, 0);
}

TEST_F(KitMouse, StatusAndPressCounts)
{
    hl_typeahead_mouse(1, 100, 40);
    int b, x, y, n;
    msstatus(&b, &x, &y);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 40);
    hl_typeahead_mouse(0, 100, 40);
    hl_typeahead_mouse(1, 200, 48);
    hl_typeahead_mouse(0, 200, 48);
    msbpress(0, &b, &n, &x, &y);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 48);
    msbpress(0, &b, &n, &x, &y);
    EXPECT_EQ(n, 0);
    msstatus(&b, &x, &y);
    EXPECT_EQ(b, 0);
}

TEST_F(KitMouse, ClickBetweenTwoLooksStillShowsAsPressedOnce)
{
    hl_typeahead_mouse(2, 8, 8);
    hl_typeahead_mouse(0, 8, 8);
    int b, x, y;
    msstatus(&b, &x, &y);
    EXPECT_EQ(b, 2);
    msstatus(&b, &x, &y);
    EXPECT_EQ(b, 0);
}

TEST_F(KitMouse, AClickIsToldOnceWhicheverButtonIsAskedFor)
{
    hl_typeahead_mouse(1, 8, 8);             // a left click, then the right button held
    hl_typeahead_mouse(0, 8, 8);
    int b, n, x, y;
    msbpress(1, &b, &n, &x, &y);
    EXPECT_EQ(b, 1);
    hl_typeahead_mouse(2, 8, 8);
    msbpress(1, &b, &n, &x, &y);
    EXPECT_EQ(b, 2);                         // the right button alone, not both
    EXPECT_EQ(n, 1);
    hl_typeahead_mouse(0, 8, 8);
    msbpress(0, &b, &n, &x, &y);
    EXPECT_EQ(b, 0);
}

TEST_F(KitMouse, BoundsClampThePointer)
{
    mshbounds(448, 600);
    msvbounds(0, 192);
    hl_typeahead_mouse(1, 8, 300);
    int b, x, y, n;
    msbpress(0, &b, &n, &x, &y);
    EXPECT_EQ(x, 448);
    EXPECT_EQ(y, 192);
    msgotoxy(700, 10);
    msstatus(&b, &x, &y);
    EXPECT_EQ(x, 600);
}

TEST_F(KitMouse, ClickOnMenuItemMovesBarThereAndChoosesIt)
{
    column_menu();
    hl_click(9, 28);                    // on "Read" (window row 8, screen row 9)
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'R');
    EXPECT_EQ(hl_attr(9, 26), 0x70);
    EXPECT_EQ(hl_attr(5, 26), 0x1E);
}

TEST_F(KitMouse, LeftClickOffTheItemsIsEnterRightClickIsEscape)
{
    column_menu();
    hl_click(12, 60);
    EXPECT_EQ(wmenuget(0x70, 'D', 0), 'D');
    column_menu();
    hl_click(12, 60, 1);
    EXPECT_EQ(wmenuget(0x70, 'D', 0), 0);
    EXPECT_EQ(hl_attr(7, 26), 0x1E);
}

TEST_F(KitMouse, PointerZonesActAsArrows)
{
    struct { int x, y; int want; } cases[] = {
        { 320, 50, 'C' },               // above: Up from 'V' wraps to the last
        { 320, 140, 'D' },              // below: Down
        { 270, 96, 'C' },               // left: previous in row order
        { 370, 96, 'D' },               // right: next
        { 320, 96, 'V' },               // the middle moves nothing
    };
    for (auto &k : cases) {
        column_menu();
        hl_mouse(0, k.x, k.y);          // movement without a button
        hl_key(HK_ENTER);
        EXPECT_EQ(wmenuget(0x70, 'V', 0), k.want) << k.x << "," << k.y;
    }
}

TEST_F(KitMouse, ReleaseBeforeTheKeyReadIsForgotten)
{
    hl_typeahead_mouse(1, 8, 8);
    hl_typeahead_mouse(0, 8, 8);        // a click that belonged to an earlier screen
    column_menu();
    hl_key(hl_code('c'));
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'C');
}

TEST_F(KitMouse, KeyboardHasPrecedence)
{
    column_menu();
    hl_on_wait([] {
        hl_typeahead_mouse(2, 8, 8);
        hl_typeahead_mouse(0, 8, 8);
        hl_typeahead(hl_code('r'));
    });
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'R');
}

TEST_F(KitMouse, FieldsAndListsTakeTheButtons)
{
    char buf[] = "ab";
    winpdef(1, 1, buf, "**", 0, 0x0F, 1, nullptr);
    hl_key(hl_code('z'));
    hl_click(3, 3);
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(buf, "zb");
    winpdef(1, 1, buf, "**", 0, 0x0F, 1, nullptr);
    hl_key(hl_code('q'));
    hl_click(3, 3, 1);
    EXPECT_EQ(winpread(), 5);
    EXPECT_STREQ(buf, "zb");

    static const char *s[] = { "one", "two" };
    wsseldef(s[0]);
    wsseldef(s[1]);
    hl_mouse(0, 320, 150);              // Down zone
    hl_click(0, 0);
    EXPECT_EQ(wsselget(0x70), s[1]);
}

static int menu_hook_calls;
TEST_F(KitMouse, IdleHookRunsWhileAMenuWaits)
{
    menu_hook_calls = 0;
    _kbloop = [] { menu_hook_calls++; };
    column_menu();
    hl_pause(2000);
    hl_key(hl_code('d'));
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'D');
    _kbloop = nullptr;
    EXPECT_GE(menu_hook_calls, 4);
    EXPECT_LE(menu_hook_calls, 20);
}

// The wheel moves a menu's bar and a list as Up and Down do; fields and waitkey leave it.
TEST_F(KitMouse, WheelMovesMenusAndListsOnly)
{
    column_menu();
    hl_wheel(1, 12, 40);
    hl_wheel(1, 12, 40);
    hl_wheel(-1, 12, 40);
    hl_key(HK_ENTER);
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'D');
    column_menu();
    hl_wheel(-1, 12, 40);                    // up from the first wraps to the last
    hl_key(HK_ENTER);
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'C');

    static const char *s[] = { "one", "two", "three" };
    for (const char *x : s) wsseldef(x);
    hl_wheel(1, 12, 40);
    hl_wheel(1, 12, 40);
    hl_key(HK_ENTER);
    EXPECT_EQ(wsselget(0x70), s[2]);

    char one[] = "ab", two[] = "cd";
    ASSERT_EQ(winpdef(1, 1, one, "**", 0, 0x0F, 1, nullptr), 0);
    ASSERT_EQ(winpdef(2, 1, two, "**", 0, 0x0F, 1, nullptr), 0);
    hl_wheel(1, 12, 40);                     // would go to the second field
    hl_key(hl_code('z'));
    hl_key(HK_CENTER);
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(one, "zb");                 // typed into the first
    EXPECT_STREQ(two, "cd");

    hl_wheel(1, 12, 40);
    hl_key(hl_code('k'));
    EXPECT_EQ(waitkey(), 'k');
}
