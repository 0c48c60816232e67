// Window stack, borders, titles, messages, centred text, scrolling, screen copies.
#include <gtest/gtest.h>

#include <cstring>

#include "headless.h"
#include "platform/kit/kit.h"

// Opens windows on the 25 by 80 cell screen in vram and compares what is drawn, the return codes
// and the current window record _wrec with fixed expectations. Windows form a stack: wopen puts
// one on top and gives a handle, the write, title, border and scroll calls act on the top one, and
// wclose takes it off and puts back the cells it covered. Several tests end with windows still
// open, so when they share a process the next one relies on the headless start in SetUp for an
// empty stack. The string and bell tests at the end stand outside this fixture.
class KitWindow : public ::testing::Test {
protected:
    void SetUp() override { headless_start(); }
};

static void paint_pattern()
{
    // Neighbouring cells differ in both letter and attribute, and each row starts 7 letters after
    // the one above, so cells restored a row or a column off are noticed. Cell (1,0) is 'H' with
    // attribute 1.
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) vram[r][c] = { (unsigned char)('A' + (r * 7 + c) % 26), (unsigned char)(r + c) };
}

TEST_F(KitWindow, OpenDrawsSingleBorderAndBlankInside)
{
    // Both corners are inclusive: rows 2-6 and columns 10-20 make 5 by 11 cells, which leaves rows
    // 3-5 and columns 11-19 inside the border.
    int h = wopen(2, 10, 6, 20, 0, 0x4F, 0x1F);
    EXPECT_GT(h, 0);
    EXPECT_EQ(hl_cells(2, 10, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(hl_cells(6, 10, 11), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    for (int r = 3; r <= 5; r++) {
        EXPECT_EQ(vram[r][10].ch, 0xB3);
        EXPECT_EQ(vram[r][20].ch, 0xB3);
        EXPECT_EQ(hl_cells(r, 11, 9), std::string(9, ' '));
        // Border and inside get different attributes, so exchanging the last two arguments of
        // wopen would show here.
        EXPECT_EQ(hl_attr(r, 11), 0x1F);
        EXPECT_EQ(hl_attr(r, 10), 0x4F);
    }
    EXPECT_EQ(_wrec->wattr, 0x1F);
    // The record keeps the cursor in screen coordinates, starting at the first inside cell: 2 + 1
    // and 10 + 1.
    EXPECT_EQ(_wrec->row, 3);
    EXPECT_EQ(_wrec->column, 11);
}

TEST_F(KitWindow, EveryBorderTypeDrawsDistinctCornersAndTypeFiveNone)
{
    unsigned char corners[5];
    for (int t = 0; t < 5; t++) {
        ASSERT_GT(wopen(0, 0, 3, 3, t, 0x07, 0x07), 0);
        corners[t] = vram[0][0].ch;
        EXPECT_NE(vram[1][0].ch, ' ');
        // Closing on each pass keeps the stack empty, so the next type is drawn over the plain
        // screen.
        wclose();
    }
    for (int a = 0; a < 5; a++)
        for (int b = a + 1; b < 5; b++) EXPECT_NE(corners[a], corners[b]);
    ASSERT_GT(wopen(0, 0, 3, 3, 5, 0x07, 0x1F), 0);
    EXPECT_EQ(vram[0][0].ch, ' ');
    // Without a border the corner cell belongs to the inside, so it has the window attribute 0x1F
    // and not the border's 0x07.
    EXPECT_EQ(vram[0][0].attr, 0x1F);
    EXPECT_EQ(_wrec->row, 0);
    EXPECT_EQ(_wrec->column, 0);
}

TEST_F(KitWindow, OpenRefusesBadBorderTypeAndBadRectangle)
{
    // Error 10 is for the border type and 4 for the rectangle. The last two cases go one past the
    // edge, as row 25 and column 80 do not exist.
    struct { int sr, sc, er, ec, bt, err; } cases[] = {
        { 0, 0, 5, 5, 6, 10 }, { 0, 0, 5, 5, -1, 10 },
        { 0, 0, 1, 10, 0, 4 },  { 0, 0, 10, 1, 0, 4 },   // no room inside a border
        { 0, 0, 25, 10, 0, 4 }, { 0, 70, 5, 80, 0, 4 },
    };
    for (auto &k : cases) {
        // wopen reports failure as handle 0 with the reason in _werrno, while wclose returns its
        // error code directly.
        EXPECT_EQ(wopen(k.sr, k.sc, k.er, k.ec, k.bt, 7, 7), 0);
        EXPECT_EQ(_werrno, k.err);
        EXPECT_EQ(_wrec, nullptr);
    }
    EXPECT_GT(wopen(0, 0, 0, 0, 5, 7, 7), 0);   // one borderless cell is a window
}

TEST_F(KitWindow, StackRestoresExactlyWhatWasUnder)
{
    paint_pattern();
    Cell before[25][80];
    memcpy(before, vram, sizeof before);
    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    Cell full[25][80];
    // Taken with the first window open, so the two windows above it have to restore a screen that
    // already holds a window.
    memcpy(full, vram, sizeof full);
    wopen(5, 15, 18, 65, 1, 0x4F, 0x4F);
    wprintf("hello");
    wopen(8, 30, 12, 50, 5, 0x5F, 0x5F);
    wcenters(1, 0x5F, "top");
    int depth_handles = _wrec->whandle;
    EXPECT_GT(depth_handles, 0);
    wclose();
    wclose();
    EXPECT_EQ(memcmp(full, vram, sizeof full), 0);
    wclose();
    EXPECT_EQ(memcmp(before, vram, sizeof before), 0);
    EXPECT_EQ(_wrec, nullptr);
    // Closing with nothing open is refused with 3 and is no crash.
    EXPECT_EQ(wclose(), 3);
}

TEST_F(KitWindow, ManyNestedWindowsAllOpen)
{
    // The last window, i = 11, covers rows 11-13 and columns 11-68, which still leaves one row
    // inside its border.
    for (int i = 0; i < 12; i++) EXPECT_GT(wopen(i, i, 24 - i, 79 - i, 0, 7, 7), 0) << i;
    for (int i = 0; i < 12; i++) EXPECT_EQ(wclose(), 0);
}

TEST_F(KitWindow, CentredTextArithmetic)
{
    // Bordered, columns 15-65: width 49, inside starts at column 16.
    wopen(5, 15, 18, 65, 0, 0x4F, 0x4F);
    // The column is the inside start plus half the width less half the length, both halves rounded
    // down: 49 / 2 = 24, and 29 characters give 14, so column 26. "ab" and "abc" both halve to 1
    // and start in the same place.
    struct { const char *text; int col; } cases[] = {
        { "Warning - METER data has been", 16 + 24 - 14 },
        { "ab", 16 + 24 - 1 },
        { "abc", 16 + 24 - 1 },
        { "", 16 + 24 },
    };
    for (auto &k : cases) {
        // Wipes the previous case's text and attributes; otherwise the checks on the neighbouring
        // cells could meet leftovers.
        wcclear(0x4F);
        EXPECT_EQ(wcenters(1, 0x1E, k.text), 0);
        int len = (int)strlen(k.text);
        // Window row 1 is screen row 7: the border is on row 5 and row 0 of the inside on row 6.
        EXPECT_EQ(hl_cells(7, k.col, len), k.text);
        if (len) {
            EXPECT_EQ(hl_attr(7, k.col), 0x1E);
            EXPECT_EQ(hl_attr(7, k.col - 1), 0x4F);      // only the text's own cells
            EXPECT_EQ(hl_attr(7, k.col + len), 0x4F);
        }
    }
    wclose();
    // Borderless, columns 10-19: width 9 (end - start), inside from column 10.
    wopen(0, 10, 3, 19, 5, 7, 7);
    EXPECT_EQ(wcenters(0, 7, "xyz"), 0);
    // Ten cells are visible but the width counts as 9, so the text starts at 10 + 4 - 1 = 13; a
    // width of 10 would put it at 14.
    EXPECT_EQ(hl_cells(0, 10 + 4 - 1, 3), "xyz");
}

TEST_F(KitWindow, CentredTextRefusals)
{
    wopen(0, 0, 4, 11, 0, 0x1F, 0x1F);   // width 10, rows 0-2 inside
    std::string inside = hl_window_text();
    EXPECT_EQ(wcenters(3, 0x70, "x"), 4);
    EXPECT_EQ(wcenters(-1, 0x70, "x"), 4);
    EXPECT_EQ(wcenters(0, 0x70, "12345678901"), 8);
    EXPECT_EQ(hl_window_text(), inside);
    // Had the row been painted before the length was checked, 0x70 would be left here.
    EXPECT_EQ(hl_attr(1, 1), 0x1F);
    EXPECT_EQ(wcenters(0, 0x70, "1234567890"), 0);   // exactly the width fits
    EXPECT_EQ(hl_cells(1, 1, 10), "1234567890");
}

TEST_F(KitWindow, TitlePositionsAndErasingThePrevious)
{
    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    // The title is 13 characters long, so position 2 starts at 40 - 6 = 34, and positions 3 and 0
    // both at 65.
    struct { int pos; int col; } cases[] = {
        { 1, 2 }, { 2, 0 + 80 / 2 - 13 / 2 }, { 3, 79 - 13 - 1 }, { 0, 79 - 13 - 1 },
    };
    for (auto &k : cases) {
        EXPECT_EQ(wtitle("  MAIN MENU  ", k.pos, 0x1E), 0);
        std::string top = hl_row(0);
        EXPECT_EQ(top.substr(k.col, 13), "  MAIN MENU  ") << k.pos;
        EXPECT_EQ(hl_attr(0, k.col + 2), 0x1E);
        // Nothing of a previous title is left outside this one.
        int letters = 0;
        // The frame has no capital letters, so only titles count: MAIN MENU has 8, and a title
        // left behind elsewhere would raise the sum.
        for (char ch : top) letters += (ch >= 'A' && ch <= 'Z');
        EXPECT_EQ(letters, 8) << k.pos;
    }
    EXPECT_EQ(wtitle("x", 4, 0x1F), 11);
    // The top line has 78 cells between its corners, so 78 characters fit and 79 are refused.
    EXPECT_EQ(wtitle(std::string(79, 'x').c_str(), 1, 0x1F), 8);
    EXPECT_EQ(wtitle(std::string(78, 'x').c_str(), 1, 0x1F), 0);
}

TEST_F(KitWindow, MessageInTheFrameAndNoneWithoutBorder)
{
    wopen(0, 2, 24, 77, 0, 0x1F, 0x1F);
    // The second argument picks the bottom line (1) or the top line (0), and the third counts from
    // the window's left edge: 2 + 22 = 24.
    EXPECT_EQ(wmessage("  Press Escape  ", 1, 22, 0x1F), 0);
    EXPECT_EQ(hl_cells(24, 24, 16), "  Press Escape  ");
    EXPECT_EQ(wmessage("top", 0, 3, 0x70), 0);
    EXPECT_EQ(hl_cells(0, 5, 3), "top");
    EXPECT_EQ(hl_attr(0, 5), 0x70);
    wborder(5);
    EXPECT_EQ(wmessage("x", 1, 3, 0x1F), 12);
}

TEST_F(KitWindow, BorderRemovedGrowsInsideAndComesBack)
{
    wopen(2, 2, 10, 40, 0, 0x1F, 0x1F);
    EXPECT_EQ(wborder(5), 0);
    EXPECT_EQ(vram[2][2].ch, ' ');
    // With the border gone, window position (0,0) moves from screen cell (3,3) to (2,2), and it
    // moves back when the border returns.
    EXPECT_EQ(wprints(0, 0, 0x1F, "corner"), 0);
    EXPECT_EQ(hl_cells(2, 2, 6), "corner");
    EXPECT_EQ(wborder(0), 0);
    EXPECT_EQ(vram[2][2].ch, 0xDA);
    EXPECT_EQ(vram[10][40].ch, 0xD9);
    EXPECT_EQ(wprints(0, 0, 0x1F, "in"), 0);
    EXPECT_EQ(hl_cells(3, 3, 2), "in");
    EXPECT_EQ(wborder(7), 10);
}

TEST_F(KitWindow, ScrollRegionUpAndDown)
{
    wopen(0, 0, 10, 20, 0, 0x1F, 0x1F);
    for (int r = 0; r < 9; r++) wprintc(r, 0, 0x1F, '0' + r);
    // Bounds are inclusive window rows, so rows 2-5 scroll, which are screen rows 3-6.
    EXPECT_EQ(wsbounds(2, 0, 5, 18), 0);
    EXPECT_EQ(wscroll(1, 1), 0);
    std::string col;
    for (int r = 1; r <= 9; r++) col += (char)vram[r][1].ch;
    // Scrolling up loses the 2 and blanks the region's last row; the rows outside, 0-1 and 6-8,
    // stay put.
    EXPECT_EQ(col, "01345 678");
    EXPECT_EQ(hl_attr(6, 1), 0x1F);
    EXPECT_EQ(wscroll(1, 0), 0);
    col.clear();
    for (int r = 1; r <= 9; r++) col += (char)vram[r][1].ch;
    // Direction 0 moves the region down, so the blank at its end drops off and a new one comes in
    // at the top.
    EXPECT_EQ(col, "01 345678");
    EXPECT_EQ(wscroll(99, 1), 0);          // at most the region's height: all blank
    col.clear();
    for (int r = 1; r <= 9; r++) col += (char)vram[r][1].ch;
    EXPECT_EQ(col, "01    678");
    EXPECT_EQ(wsbounds(5, 0, 5, 18), 4);   // start must be above the end
    EXPECT_EQ(wsbounds(0, 0, 9, 18), 4);   // row 9 is the bottom border
}

TEST_F(KitWindow, ScreenCopyRoundTrip)
{
    paint_pattern();
    Cell before[25][80];
    memcpy(before, vram, sizeof before);
    unsigned char *buf = ssave();
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[0], before[0][0].ch);
    EXPECT_EQ(buf[1], before[0][0].attr);
    // The copy is 25 * 80 * 2 = 4000 bytes, character before attribute, so the last byte is the
    // attribute of the bottom right cell.
    EXPECT_EQ(buf[3999], before[24][79].attr);
    // The pattern has only capital letters, so a cell that srestore missed would still show 'z'.
    for (auto &row : vram)
        for (auto &c : row) c = { 'z', 0x70 };
    srestore(buf);
    EXPECT_EQ(memcmp(before, vram, sizeof before), 0);
}

TEST(KitStrings, ChangeAndRotate)
{
    char a[] = "01/02/93";
    EXPECT_EQ(strchg(a, '/', '.'), 2);
    EXPECT_STREQ(a, "01.02.93");
    EXPECT_EQ(strchg(a, 'x', 'y'), 0);
    // The rotation is to the right and wraps round the length: 7 steps on 5 letters equal 2 and
    // give "deabc". The empty string has no length to wrap by and must come back empty.
    struct { const char *in; int n; const char *out; } rot[] = {
        { "abcde", 1, "eabcd" }, { "abcde", 2, "deabc" }, { "abcde", 5, "abcde" },
        { "abcde", 7, "deabc" }, { "a", 3, "a" }, { "", 2, "" },
    };
    for (auto &k : rot) {
        char b[16];
        strcpy(b, k.in);
        strror(b, k.n);
        EXPECT_STREQ(b, k.out) << k.in << " " << k.n;
    }
}

TEST(KitBell, DispchSevenRingsTheConsoleBell)
{
    headless_start();
    dispch(7);
    // An ordinary character must not add to the bell count.
    dispch('A');
    EXPECT_EQ(hl_bells(), 1);
}
