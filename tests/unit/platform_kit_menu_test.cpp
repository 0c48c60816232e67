// Bar menus: starting item, hot keys, the two orders of movement, wrap, Escape, drawing.
#include <gtest/gtest.h>

#include "headless.h"
#include "platform/kit/kit.h"

class KitMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    }
    // The main menu's six items in one column (window rows 4-14, column 25).
    void column_menu()
    {
        static const char *text[] = { "View/change METER settings", "Download METER data",
                                      "Read stored METER data", "Clear METER memory",
                                      "Update patient name", "eXit program" };
        static const char keys[] = "VDRCUX";
        for (int i = 0; i < 6; i++) wmenudef(4 + 2 * i, 25, 0x1F, text[i], keys[i], 0x1E, nullptr);
    }
    // A 2 x 3 grid defined out of screen order:
    //   row 2:  A(col 5)  B(col 20)  C(col 40)
    //   row 5:  D(col 5)  E(col 20)  F(col 40)
    void grid_menu()
    {
        wmenudef(5, 20, 0x1F, "Eee", 'e', 0x1E, nullptr);
        wmenudef(2, 5, 0x1F, "Aaa", 'a', 0x1E, nullptr);
        wmenudef(2, 40, 0x1F, "Ccc", 'c', 0x1E, nullptr);
        wmenudef(5, 5, 0x1F, "Ddd", 'd', 0x1E, nullptr);
        wmenudef(2, 20, 0x1F, "Bbb", 'b', 0x1E, nullptr);
        wmenudef(5, 40, 0x1F, "Fff", 'f', 0x1E, nullptr);
    }
};

TEST_F(KitMenu, HotKeyInEitherCaseSelectsAtOnce)
{
    for (char c : std::string("xXdu")) {
        column_menu();
        hl_key(hl_code(c));
        EXPECT_EQ(wmenuget(0x70, 'V', 0), toupper(c));
    }
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(KitMenu, StartingItemAndFallbackToFirstInScreenOrder)
{
    struct { int tag; int want; } cases[] = { { 'C', 'C' }, { 'c', 'C' }, { 'Q', 'A' }, { 0, 'A' } };
    for (auto &k : cases) {
        grid_menu();
        hl_key(HK_ENTER);
        EXPECT_EQ(wmenuget(0x70, k.tag, 0), k.want) << k.tag;
    }
}

TEST_F(KitMenu, MovesInRowAndColumnOrderWithWrap)
{
    struct { int start; std::initializer_list<uint16_t> keys; int want; } cases[] = {
        { 'A', { HK_RIGHT }, 'B' },
        { 'C', { HK_RIGHT }, 'D' },              // row-major: end of a row goes on below
        { 'F', { HK_RIGHT }, 'A' },              // and wraps past the last
        { 'A', { HK_LEFT }, 'F' },
        { 'D', { HK_STAB }, 'C' },
        { 'E', { HK_TAB }, 'F' },
        { 'A', { HK_DOWN }, 'D' },               // column-major
        { 'D', { HK_DOWN }, 'B' },
        { 'F', { HK_DOWN }, 'A' },
        { 'A', { HK_UP }, 'F' },
        { 'B', { HK_UP }, 'D' },
        { 'E', { HK_HOME }, 'A' },
        { 'B', { HK_END }, 'F' },
        { 'A', { HK_RIGHT, HK_DOWN, HK_DOWN }, 'C' },
    };
    for (auto &k : cases) {
        grid_menu();
        for (uint16_t key : k.keys) hl_key(key);
        hl_key(HK_ENTER);
        EXPECT_EQ(wmenuget(0x70, k.start, 0), k.want) << (char)k.start;
    }
}

TEST_F(KitMenu, OneColumnWrapsUpFromFirstAndDownFromLast)
{
    column_menu();
    hl_keys({ HK_UP, HK_ENTER });
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'X');
    column_menu();
    hl_keys({ HK_DOWN, HK_ENTER });
    EXPECT_EQ(wmenuget(0x70, 'X', 0), 'V');
    column_menu();
    hl_keys({ HK_DOWN, HK_DOWN, HK_ENTER });
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 'R');
}

TEST_F(KitMenu, DrawsHotLetterAndBarThenKeepsTheChosenInTheBar)
{
    column_menu();
    bool checked = false;
    hl_on_wait([&] {
        // Bar on 'D' (screen row 7, column 26); hot letters elsewhere.
        EXPECT_EQ(hl_attr(7, 26), 0x70);
        EXPECT_EQ(hl_attr(7, 26 + 18), 0x70);
        EXPECT_EQ(hl_attr(5, 26), 0x1E);         // V of "View..."
        EXPECT_EQ(hl_attr(5, 27), 0x1F);
        EXPECT_EQ(hl_cells(15, 26, 12), "eXit program");
        EXPECT_EQ(hl_attr(15, 26), 0x1F);
        EXPECT_EQ(hl_attr(15, 27), 0x1E);        // the upper-case X, not the e
        EXPECT_EQ(hl_attr(13, 26), 0x1E);        // U of "Update"
        checked = true;
    });
    hl_keys({ HK_DOWN, HK_ENTER });
    EXPECT_EQ(wmenuget(0x70, 'D', 0), 'R');
    EXPECT_TRUE(checked);
    EXPECT_EQ(hl_attr(9, 26), 0x70);             // chosen item stays in the bar
    EXPECT_EQ(hl_attr(7, 26), 0x1E);             // the one left is drawn normally
}

TEST_F(KitMenu, EscapeGivesZeroAndRedrawsTheItemNormally)
{
    column_menu();
    hl_key(HK_ESC);
    EXPECT_EQ(wmenuget(0x70, 'C', 0), 0);
    EXPECT_EQ(hl_attr(11, 26), 0x1E);
    EXPECT_EQ(hl_attr(11, 27), 0x1F);
}

TEST_F(KitMenu, DefinitionsAreDiscardedOnReturn)
{
    column_menu();
    hl_key(HK_ENTER);
    wmenuget(0x70, 'V', 0);
    EXPECT_EQ(wmenuget(0x70, 'V', 0), 0);
    EXPECT_EQ(_werrno, 9);
    EXPECT_EQ(hl_waits(), 1);
}

TEST_F(KitMenu, NoWindowGivesZero)
{
    wclose();
    EXPECT_EQ(wmenudef(1, 1, 0x1F, "x", 'x', 0x1E, nullptr), 3);
    EXPECT_EQ(wmenuget(0x70, 0, 0), 0);
}

TEST_F(KitMenu, ValuesAbove255MatchNoKeyButComeBackByBar)
{
    char name[16];
    for (int i = 0; i < 160; i++) {
        snprintf(name, sizeof name, "F%03d.DAT", i + 1);   // one buffer for every item
        wmenudef(i % 20, (i / 20) * 9, 0x6F, name, 256 + i + 1, 0x6F, nullptr);
    }
    wmenudef(21, 0, 0x6F, "Q quit", 'Q', 0x6B, nullptr);
    // Typing '1' (low byte of 257 + 48 ...) or any character must not pick an entry.
    hl_keys({ hl_code('1'), (uint16_t)(257 & 0xFF), HK_END, HK_LEFT, HK_ENTER });
    EXPECT_EQ(wmenuget(0x70, 256 + 1, 0), 256 + 160);
    EXPECT_EQ(hl_cells(20, 64, 8), "F160.DAT");             // each item kept its own text
    wmenudef(0, 0, 0x6F, "F001.DAT", 257, 0x6F, nullptr);
    wmenudef(21, 0, 0x6F, "Q quit", 'Q', 0x6B, nullptr);
    hl_key(hl_code('q'));
    EXPECT_EQ(wmenuget(0x70, 257, 0), 'Q');
}
