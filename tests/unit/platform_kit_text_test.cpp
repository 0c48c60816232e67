// Formatted output with control characters, wrapping and scrolling; strings, cells,
// clearing to the end.
#include <gtest/gtest.h>

#include "headless.h"
#include "platform/kit/kit.h"

// Prints into a small bordered window and reads the cells back. Row and column arguments, like
// hl_window_row, count from 0 inside the border, while hl_attr, vram, hl_cursor and the position
// in _wrec count the border too and so are one higher here. wprintf moves the cursor and scrolls;
// wprints and wprintc write at a given place and leave the cursor alone.
class KitText : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        wopen(0, 0, 5, 11, 0, 0x1F, 0x1F);   // inside: rows 1-4, columns 1-10
    }
};

TEST_F(KitText, ControlCharacters)
{
    // Tab stops are eight columns apart: in "a\tb" the b lands in column 8 and the cursor in 9,
    // stored as 10. After nine letters the next stop would be 16, beyond the ten columns, so z
    // starts the next row.
    struct { const char *out; const char *row0; const char *row1; int crow, ccol; } cases[] = {
        { "abc\bX", "abX       ", "          ", 1, 4 },
        { "ab\rX", "Xb        ", "          ", 1, 2 },
        { "ab\nX", "ab        ", "X         ", 2, 2 },
        { "a\tb", "a       b ", "          ", 1, 10 },
        { "\b\bq", "q         ", "          ", 1, 2 },         // not before column 0
        { "abcdefghi\tz", "abcdefghi ", "z         ", 2, 2 },  // no stop left: next row
    };
    for (auto &k : cases) {
        wcclear(0x1F);
        EXPECT_EQ(wprintf("%s", k.out), 0);
        EXPECT_EQ(hl_window_row(0), k.row0) << k.out;
        EXPECT_EQ(hl_window_row(1), k.row1) << k.out;
        EXPECT_EQ(_wrec->row, k.crow) << k.out;
        EXPECT_EQ(_wrec->column, k.ccol) << k.out;
    }
    EXPECT_EQ(hl_bells(), 0);
    wprintf("\a");
    EXPECT_EQ(hl_bells(), 1);
    EXPECT_EQ(hl_window_row(0)[0], 'a');   // the bell writes nothing
}

TEST_F(KitText, WrapsAtTheRightEdgeAndScrollsAtTheLastRow)
{
    wtextattr(0x70);
    wprintf("0123456789ab");
    EXPECT_EQ(hl_window_row(0), "0123456789");
    EXPECT_EQ(hl_window_row(1), "ab        ");
    EXPECT_EQ(hl_attr(2, 1), 0x70);
    // Fills rows 2 and 3 without scrolling; only the next newline moves the text up.
    wprintf("\nrow2\nrow3");
    EXPECT_EQ(hl_window_row(3), "row3      ");
    wprintf("\nrow4");
    EXPECT_EQ(hl_window_row(0), "ab        ");
    EXPECT_EQ(hl_window_row(2), "row3      ");
    EXPECT_EQ(hl_window_row(3), "row4      ");
    // Window column 5, just past "row4", shows that the blank does not take the text attribute
    // 0x70.
    EXPECT_EQ(hl_attr(4, 6), 0x1F);          // the new row is blank in the window colour
    EXPECT_EQ(vram[0][0].ch, 0xDA);          // the border does not move
    EXPECT_EQ(vram[5][0].ch, 0xC0);
}

TEST_F(KitText, ExactlyFullRowThenNewlineMakesOneLineBreak)
{
    // The tenth character fills the row, yet the newline after it must not leave an empty row 1.
    wprintf("0123456789\nnext");
    EXPECT_EQ(hl_window_row(0), "0123456789");
    EXPECT_EQ(hl_window_row(1), "next      ");
}

TEST_F(KitText, FormatsLikePrintfAndCutsAt255)
{
    wprintf("%3d|%-4s|%c", 7, "ab", 'z');
    EXPECT_EQ(hl_window_row(0), "  7|ab  |z");
    wclose();
    // The full screen has room for all 300 characters, so any missing x was cut by wprintf and not
    // scrolled away.
    wopen(0, 0, 24, 79, 5, 0x07, 0x07);
    std::string big(300, 'x');
    wprintf("%s", big.c_str());
    int xs = 0;
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) xs += vram[r][c].ch == 'x';
    EXPECT_EQ(xs, 255);
}

TEST_F(KitText, PrintsWrapsWithoutMovingTheCursor)
{
    wgotoxy(2, 3);
    EXPECT_EQ(wprints(0, 8, 0x0F, "abcd"), 0);
    EXPECT_EQ(hl_window_row(0), "        ab");
    EXPECT_EQ(hl_window_row(1), "cd        ");
    EXPECT_EQ(hl_attr(2, 1), 0x0F);
    EXPECT_EQ(_wrec->row, 3);
    EXPECT_EQ(_wrec->column, 4);
    // Five cells remain from column 5 of the last row, so 12345 is written before the error is
    // returned.
    EXPECT_EQ(wprints(3, 5, 0x0F, "123456789"), 8);   // rows run out
    EXPECT_EQ(hl_window_row(3), "     12345");
    EXPECT_EQ(wprints(4, 0, 0x0F, "x"), 4);
}

TEST_F(KitText, PrintcAndClearToEnd)
{
    EXPECT_EQ(wprintc(3, 9, 0x4F, '*'), 0);
    EXPECT_EQ(vram[4][10].ch, '*');
    EXPECT_EQ(vram[4][10].attr, 0x4F);
    // Columns run from 0 to 9, so 10 is already outside.
    EXPECT_EQ(wprintc(0, 10, 0x4F, '*'), 4);
    for (int r = 0; r < 4; r++) wprints(r, 0, 0x1F, "##########");
    wgotoxy(1, 6);
    wtextattr(0x60);
    EXPECT_EQ(wclreos(), 0);
    EXPECT_EQ(hl_window_row(0), "##########");
    EXPECT_EQ(hl_window_row(1), "######    ");
    EXPECT_EQ(hl_window_row(3), "          ");
    // Screen column 7 is window column 6, the first cell cleared; its left neighbour keeps the old
    // colour.
    EXPECT_EQ(hl_attr(2, 7), 0x60);
    EXPECT_EQ(hl_attr(2, 6), 0x1F);
}

TEST_F(KitText, GotoMovesTheHardwareCursor)
{
    EXPECT_EQ(wgotoxy(3, 9), 0);
    EXPECT_EQ(hl_cursor().row, 4);
    EXPECT_EQ(hl_cursor().col, 10);
    EXPECT_EQ(wgotoxy(4, 0), 4);
    EXPECT_EQ(wgotoxy(0, 10), 4);
    int r, c;
    // Takes screen coordinates, so it may leave the window.
    gotoxy_(12, 40);
    readcur(&r, &c);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(c, 40);
    setcursz(32, 32);
    EXPECT_EQ(hl_cursor().start, 32);
}
