// The scrolling view on the headless console: what it draws over the data menu, the
// page and line moves at the list's edges, the NOTES editing against the table's bytes,
// the mouse, and notes that reach a data file through a save.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/datafile.h"
#include "files_data.h"
#include "files_tmpdir.h"
#include "fake_printer.h"
#include "headless.h"
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "present/present.h"
#include "readings/table.h"

namespace {

// The view's window is screen rows 0-24, columns 2-78 with a frame: window row r is
// screen row r + 1, window column c is screen column c + 3.
constexpr int R0 = 1, C0 = 3;

struct Shot {
    Cell cells[25][80];
    CursorShape cur;
};

Shot shot(void)
{
    Shot s;
    memcpy(s.cells, vram, sizeof vram);
    s.cur = hw_cursor;
    return s;
}

std::string text(const Shot &s, int wrow, int wcol, int len)
{
    std::string t;
    for (int i = 0; i < len; i++)
        t += (char)s.cells[wrow + R0][wcol + C0 + i].ch;
    return t;
}

unsigned char attr(const Shot &s, int wrow, int wcol)
{
    return s.cells[wrow + R0][wcol + C0].attr;
}

// The list row that carries the marker ('>' at column 1 and '<' at 35, both blinking),
// -1 when none does, -2 when any other row shows a piece of one.
int marker_row(const Shot &s)
{
    int found = -1;
    for (int r = 6; r <= 22; r++) {
        bool left = text(s, r, 1, 1) == ">", right = text(s, r, 35, 1) == "<";
        if (!left && !right)
            continue;
        if (!left || !right || found != -1 || attr(s, r, 1) != 0x9F || attr(s, r, 35) != 0x9F)
            return -2;
        found = r;
    }
    return found;
}

// Reading i: a distinct date, time, value and note, so each row tells which one it is.
std::string reading(int i)
{
    char date[16], time[16], val[12], note[21];
    snprintf(date, sizeof date, "%02d/%02d/93", 1 + i / 28 % 12, 1 + i % 28);
    snprintf(time, sizeof time, "%02d:%02d:00", 1 + i % 12, i % 60);
    snprintf(val, sizeof val, "%4d", 60 + i % 900);
    snprintf(note, sizeof note, "note %d", i);
    return make_record(date, time, "AM", val, "   ", "   ", note);
}

std::string readings(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += reading(i);
    return s;
}

// The list rows show readings top .. top + 16 as loaded (blank rows past the last),
// the marker on `mark`, nothing else in columns 0-74.
void expect_list(const Shot &s, int top, int mark)
{
    EXPECT_EQ(marker_row(s), mark);
    for (int r = 6; r <= 22; r++) {
        SCOPED_TRACE(testing::Message() << "list row " << r << ", top " << top);
        int idx = top + r - 6;
        std::string want = idx < num_recs ? reading(idx).substr(0, 71) : std::string(71, ' ');
        std::string got = text(s, r, 2, 71);
        if (r == mark)
            want[33] = '<';                  // window column 35
        EXPECT_EQ(got, want);
        EXPECT_EQ(text(s, r, 0, 1) + text(s, r, 73, 2), "   ");
        if (r != mark) {
            EXPECT_EQ(text(s, r, 1, 1), " ");
        }
    }
}

class ScrollView : public TmpDirTest {
protected:
    std::string hdr;
    Shot menu;                               // the data menu's screen before the view
    std::vector<Shot> shots;                 // the screen at each wait of the view

    void start(int n, bool mouse = false, int state = BUFF_READ)
    {
        headless_start(mouse);
        if (mouse) {
            ASSERT_EQ(msinit(), 1);
        }
        hdr = make_header(HdrSpec{});
        load_table(hdr, readings(n));
        buff_status = (uint16_t)state;
        notes_changed = 0;                   // a table just read: no notes typed yet
        memcpy(file_name, "NOTES   .DAT", 13);
        // The data menu's window, as the view finds it.
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
        wtitle("  Display METER Data  ", 2, 0x1F);
        wcenters(20, 0x1F, "Select Option");
        setcursz(32, 32);
        menu = shot();
        shots.clear();
    }
    void snap(void)
    {
        hl_on_wait([this] { shots.push_back(shot()); });
    }
    // Each key after a shot of the screen it is typed on; a last shot before Escape.
    void keys(std::initializer_list<uint16_t> ks)
    {
        for (uint16_t k : ks) {
            snap();
            hl_key(k);
        }
    }
    void repeat(uint16_t k, int times)
    {
        for (int i = 0; i < times; i++) {
            snap();
            hl_key(k);
        }
    }
    void text_keys(const char *t)
    {
        for (; *t; t++) {
            snap();
            hl_key(hl_code(*t));
        }
    }
    void run(void)
    {
        snap();
        hl_key(HK_ESC);
        scroll_data();
        EXPECT_EQ(hl_auto_escapes(), 0);
        EXPECT_EQ(hl_script_left(), 0);
    }
    std::string notes(int idx) { return std::string(disp_buff + idx * 73 + 51, 20); }
};

} // namespace

TEST_F(ScrollView, OpensOverTheMenuWithoutItsFrameAndPutsItBack)
{
    start(20);
    run();
    ASSERT_EQ(shots.size(), 1u);
    const Shot &s = shots[0];

    const std::string title = "  Display Data File: NOTES     ";
    std::string top;
    for (int c = 0; c < 80; c++)
        top += (char)s.cells[0][c].ch;
    EXPECT_EQ(top.substr(25, 31), title);   // centred: 2 + 77 / 2 - 31 / 2
    EXPECT_EQ((unsigned char)top[2], 0xDA);
    EXPECT_EQ((unsigned char)top[78], 0xBF);
    std::string bottom;
    for (int c = 0; c < 80; c++)
        bottom += (char)s.cells[24][c].ch;
    EXPECT_EQ(bottom.substr(24, 34), "  Press Escape to return to menu  ");
    EXPECT_EQ(s.cells[24][24].attr, 0x1F);
    // The data menu's frame is gone: blanks in its colour where its corners and sides were.
    for (auto rc : { std::pair{ 0, 0 }, { 0, 1 }, { 0, 79 }, { 12, 0 }, { 12, 79 }, { 24, 0 }, { 24, 79 } }) {
        EXPECT_EQ(s.cells[rc.first][rc.second].ch, ' ') << rc.first << "," << rc.second;
        EXPECT_EQ(s.cells[rc.first][rc.second].attr, 0x1F);
    }

    EXPECT_EQ(text(s, 0, 0, 75), "  " + hdr.substr(0, 70) + "   ");
    EXPECT_EQ(text(s, 1, 2, 70), hdr.substr(72, 70));
    EXPECT_EQ(text(s, 2, 2, 59), hdr.substr(144, 59));
    EXPECT_EQ(text(s, 3, 0, 75), std::string(75, ' '));
    EXPECT_EQ(text(s, 4, 2, 63), hdr.substr(207, 63));
    EXPECT_EQ(text(s, 5, 2, 71), hdr.substr(272, 71));
    EXPECT_EQ(attr(s, 4, 2), 0x1F);
    expect_list(s, 0, 6);
    EXPECT_EQ(s.cur.row, 6 + R0);
    EXPECT_EQ(s.cur.col, 53 + C0);
    EXPECT_EQ(s.cur.start, 12);              // underline: overtype
    EXPECT_EQ(s.cur.end, 13);

    // Closed: the menu's screen exactly as before, its frame and title drawn again, its
    // window active and the cursor hidden.
    Shot after = shot();
    EXPECT_EQ(memcmp(after.cells, menu.cells, sizeof menu.cells), 0);
    ASSERT_NE(_wrec, nullptr);
    EXPECT_EQ(_wrec->srow, 0);
    EXPECT_EQ(_wrec->scol, 0);
    EXPECT_EQ(_wrec->border, 1);
    EXPECT_EQ(_wrec->prev, nullptr);
    EXPECT_EQ(hw_cursor.start, 32);
}

TEST_F(ScrollView, TitleNamesTheFileOnlyOnceTheDataHasOne)
{
    for (int state = BUFF_EMPTY; state <= BUFF_APPENDED_CUT; state++) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        start(3, false, state);
        run();
        std::string top;
        for (int c = 0; c < 80; c++)
            top += (char)shots[0].cells[0][c].ch;
        if (state < BUFF_SAVED) {
            EXPECT_EQ(top.substr(28, 25), "  Display Download Data  ");
        } else {
            EXPECT_EQ(top.substr(25, 31), "  Display Data File: NOTES     ");
        }
        EXPECT_EQ(buff_status, state);       // the view changes no state
    }
}

TEST_F(ScrollView, NoReadingsMoveOnlyTheMarker)
{
    start(0);
    keys({ HK_UP, HK_DOWN, HK_PGDN, HK_PGUP, HK_END, HK_DOWN, HK_UP, HK_HOME });
    run();
    const int marks[] = { 6, 6, 7, 7, 6, 22, 22, 21, 6 };
    ASSERT_EQ(shots.size(), std::size(marks));
    for (size_t i = 0; i < shots.size(); i++) {
        SCOPED_TRACE(testing::Message() << "shot " << i);
        expect_list(shots[i], 0, marks[i]);
        EXPECT_EQ(text(shots[i], 0, 2, 70), hdr.substr(0, 70));
    }
}

TEST_F(ScrollView, FewerThanAPageTheMarkerWalksEveryRowAndEndGoesToTheLast)
{
    start(5);
    repeat(HK_DOWN, 17);
    keys({ HK_HOME, HK_END });
    run();
    ASSERT_EQ(shots.size(), 20u);
    for (int i = 0; i <= 17; i++)
        expect_list(shots[(size_t)i], 0, 6 + std::min(i, 16));
    expect_list(shots[18], 0, 6);
    expect_list(shots[19], 0, 22);
}

TEST_F(ScrollView, TypingBelowTheLastReadingShowsButStaysOutOfTheTable)
{
    // A plain table, and one read from a file with a trailing partial record after the
    // counted ones (the saver writes that part too, so it must not change either).
    for (bool partial : { false, true }) {
        SCOPED_TRACE(partial ? "partial record after the table" : "plain table");
        start(5);
        if (partial)
            memcpy(disp_buff + 5 * 73, reading(7).data(), 60);
        char before[sizeof disp_buff];
        memcpy(before, disp_buff, sizeof disp_buff);

        repeat(HK_DOWN, 6);                  // row 12: no reading there
        text_keys("Hi");
        keys({ HK_INS, HK_LEFT, HK_LEFT });
        text_keys("X");
        keys({ HK_END, HK_DEL, HK_HOME });
        repeat(HK_DOWN, 6);
        keys({ HK_DEL });
        run();

        EXPECT_EQ(memcmp(disp_buff, before, sizeof disp_buff), 0);
        if (!partial) {
            EXPECT_EQ(disp_buff[5 * 73], 0);
        }
        ASSERT_EQ(shots.size(), 23u);
        EXPECT_EQ(text(shots[8], 12, 53, 20), "Hi" + std::string(18, ' '));
        EXPECT_EQ(text(shots[12], 12, 53, 20), "XHi" + std::string(17, ' '));
        // End leaves the list as it is; Delete on row 22 finds that row blank.
        EXPECT_EQ(text(shots[13], 12, 53, 20), "XHi" + std::string(17, ' '));
        EXPECT_EQ(marker_row(shots[13]), 22);
        // Home redraws: the typed text is gone, from the screen and behind it.
        expect_list(shots[15], 0, 6);
        EXPECT_EQ(text(shots[22], 12, 53, 20), std::string(20, ' '));
    }
}

TEST_F(ScrollView, ExactlyAPageEndShowsItAndNothingScrollsFurther)
{
    start(17);
    keys({ HK_END, HK_PGDN, HK_DOWN, HK_ENTER });
    run();
    ASSERT_EQ(shots.size(), 5u);
    expect_list(shots[1], 0, 22);
    for (size_t i = 2; i < shots.size(); i++)
        expect_list(shots[i], 0, 22);
}

TEST_F(ScrollView, OneReadingBelowTheListPgDnWaitsDownAndEnterScroll)
{
    struct { uint16_t last; } cases[] = { { HK_DOWN }, { HK_ENTER } };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.last);
        start(18);
        keys({ HK_RIGHT, HK_RIGHT, HK_RIGHT });
        repeat(HK_DOWN, 16);
        keys({ HK_PGDN, c.last });
        run();
        ASSERT_EQ(shots.size(), 22u);
        expect_list(shots[20], 0, 22);       // PgDn did nothing
        EXPECT_EQ(shots[20].cur.col, 56 + C0);
        expect_list(shots[21], 1, 22);       // scrolled by one: reading 17 at the bottom
        EXPECT_EQ(shots[21].cur.col, (c.last == HK_ENTER ? 53 : 56) + C0);
        EXPECT_EQ(shots[21].cur.row, 22 + R0);
    }
}

TEST_F(ScrollView, PageMovesNearTheEnds)
{
    // PgDn a page on while more than a page and one remain, else to the last page;
    // PgUp a page back, or to the top when less than a page is above.
    struct { int n, after_pgdn, after_pgup; } cases[] = {
        { 35, 18, 1 },                       // top_line + 35 = num_recs: moves by 18
        { 36, 17, 0 },
        { 19, 2, 0 },
        { 18, 0, 0 },                        // one below the list: nothing moves
        { 60, 17, 0 },
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " readings");
        start(c.n);
        repeat(HK_DOWN, 4);
        keys({ HK_PGDN, HK_PGUP });
        run();
        ASSERT_EQ(shots.size(), 7u);
        expect_list(shots[4], 0, 10);
        expect_list(shots[5], c.after_pgdn, c.after_pgdn ? 6 : 10);
        expect_list(shots[6], c.after_pgup, 6);
    }
}

TEST_F(ScrollView, LineScrollsAtBothEdgesMoveOnlyTheList)
{
    start(40);
    keys({ HK_END });                        // readings 23-39, marker on row 22
    repeat(HK_UP, 16);
    keys({ HK_UP, HK_UP });                  // two scrolls down: top 21
    repeat(HK_DOWN, 16);
    keys({ HK_DOWN, HK_DOWN, HK_DOWN });     // two scrolls up to the end, then nothing
    run();
    ASSERT_EQ(shots.size(), 39u);
    expect_list(shots[1], 23, 22);
    expect_list(shots[17], 23, 6);
    expect_list(shots[18], 22, 6);
    expect_list(shots[19], 21, 6);
    expect_list(shots[35], 21, 22);
    expect_list(shots[36], 22, 22);
    expect_list(shots[37], 23, 22);
    expect_list(shots[38], 23, 22);
    // The header above the region stays.
    EXPECT_EQ(text(shots[19], 5, 2, 71), hdr.substr(272, 71));
    EXPECT_EQ(text(shots[19], 4, 2, 63), hdr.substr(207, 63));
}

TEST_F(ScrollView, NotesEditingInTheTableAndOnTheScreen)
{
    const std::string old = "ABCDEFGHIJKLMNOPQRST";
    struct Case {
        const char *name;
        std::vector<uint16_t> keys;
        int row;                             // the row edited, on which the marker ends
        std::string notes;                   // that reading's NOTES afterwards
        int col;                             // window column of the cursor after the keys
        int shape_start;                     // 12 underline, 0 block
    };
    auto ch = [](char c) { return hl_code(c); };
    auto at72 = [&](std::vector<uint16_t> more) {
        std::vector<uint16_t> k(22, HK_RIGHT);                    // stops at 72
        k.insert(k.end(), more.begin(), more.end());
        return k;
    };
    const Case cases[] = {
        { "insert a then b at 53", { HK_INS, ch('a'), ch('b') }, 7, "baABCDEFGHIJKLMNOPQR", 53, 0 },
        { "insert at 72", at72({ HK_INS, ch('z') }), 7, "ABCDEFGHIJKLMNOPQRSz", 72, 0 },
        { "overtype at 72", at72({ ch('z'), ch('y') }), 7, "ABCDEFGHIJKLMNOPQRSy", 72, 12 },
        { "overtype moves on", { ch('x'), ch('y') }, 7, "xyCDEFGHIJKLMNOPQRST", 55, 12 },
        { "delete at 72", at72({ HK_DEL }), 7, "ABCDEFGHIJKLMNOPQRS ", 72, 12 },
        { "delete at 53", { HK_DEL }, 7, "BCDEFGHIJKLMNOPQRST ", 53, 12 },
        { "backspace at 53", { HK_BKSP }, 7, " BCDEFGHIJKLMNOPQRST", 53, 12 },
        { "backspace at 56", { HK_RIGHT, HK_RIGHT, HK_RIGHT, HK_BKSP }, 7,
          "AB DEFGHIJKLMNOPQRST", 55, 12 },
        { "left stops at 53", { HK_LEFT, ch('q') }, 7, "qBCDEFGHIJKLMNOPQRST", 54, 12 },
        { "insert twice is overtype", { HK_INS, HK_INS, ch('q') }, 7, "qBCDEFGHIJKLMNOPQRST", 54, 12 },
        { "other codes do nothing", { HK_TAB, HK_F1, HK_CENTER, 0x00FF }, 7,
          "ABCDEFGHIJKLMNOPQRST", 53, 12 },
        // Accented letters as the terminal gives UTF-8 ones: code page 437, scan code 0.
        { "accented letters are typed", { 0x0082, 0x0081, HK_INS, 0x00A4 }, 7,
          "\x82\x81\xa4" "CDEFGHIJKLMNOPQRS", 55, 0 },
        { "enter: column 53 of the next row", { HK_RIGHT, HK_ENTER, ch('e') }, 8,
          "eote 2" + std::string(14, ' '), 54, 12 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(4);
        memcpy(disp_buff + 1 * 73 + 51, old.data(), 20);
        std::string want[4] = { reading(0), reading(1), reading(2), reading(3) };
        want[1].replace(51, 20, old);
        want[c.row - 6].replace(51, 20, c.notes);
        keys({ HK_DOWN });                   // reading 1, on row 7
        for (uint16_t k : c.keys) {
            snap();
            hl_key(k);
        }
        run();
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(std::string(disp_buff + i * 73, 73), want[i]) << "record " << i;
        EXPECT_EQ(disp_buff[4 * 73], 0);
        const Shot &s = shots.back();
        EXPECT_EQ(text(s, c.row, 53, 20), c.notes);
        EXPECT_EQ(attr(s, c.row, 53), 0x1F);
        EXPECT_EQ(s.cur.row, c.row + R0);
        EXPECT_EQ(s.cur.col, c.col + C0);
        EXPECT_EQ(s.cur.start, c.shape_start);
        EXPECT_EQ(s.cur.end, 13);
        EXPECT_EQ(marker_row(s), c.row);
    }
}

TEST_F(ScrollView, TheNextVisitStartsAtTheTopInOvertype)
{
    start(30);
    keys({ HK_PGDN, HK_INS });
    run();
    EXPECT_EQ(shots.back().cur.start, 0);    // block while in insert mode
    shots.clear();
    text_keys("q");
    run();
    ASSERT_EQ(shots.size(), 2u);
    expect_list(shots[0], 0, 6);
    EXPECT_EQ(shots[0].cur.start, 12);
    EXPECT_EQ(shots[1].cur.col, 54 + C0);    // overtype: the cursor moved on
    EXPECT_EQ(notes(0), "qote 0" + std::string(14, ' '));
}

TEST_F(ScrollView, AClickOnAListRowMovesMarkerAndCursorWithinTheNotes)
{
    start(20, true);
    char before[sizeof disp_buff];
    memcpy(before, disp_buff, sizeof disp_buff);
    int px = -1, py = -1;
    hl_on_wait([&] { msstatus(nullptr, &px, &py); });
    snap();
    hl_click(12 + R0, 60 + C0);              // row 12, column 60
    snap();
    hl_click(9 + R0, 5);                     // left of the NOTES: column 53
    snap();
    hl_click(15 + R0, 79);                   // right of them: column 72
    snap();
    hl_click(15 + R0, 62 + C0);
    text_keys("x");
    run();
    EXPECT_EQ(px, 528);                      // where the view put the pointer
    EXPECT_EQ(py, 32);
    ASSERT_EQ(shots.size(), 6u);
    struct { int row, col; } at[] = { { 6, 53 }, { 12, 60 }, { 9, 53 }, { 15, 72 }, { 15, 62 } };
    for (size_t i = 0; i < std::size(at); i++) {
        SCOPED_TRACE(testing::Message() << "shot " << i);
        expect_list(shots[i], 0, at[i].row);
        EXPECT_EQ(shots[i].cur.row, at[i].row + R0);
        EXPECT_EQ(shots[i].cur.col, at[i].col + C0);
    }
    // The clicks edited nothing; the key typed after them went where the last one was.
    before[9 * 73 + 60] = 'x';
    EXPECT_EQ(memcmp(disp_buff, before, sizeof disp_buff), 0);
    // Closed: the pointer may go anywhere again, up to pixel 632.
    hl_typeahead_mouse(0, 639, 199);
    msstatus(nullptr, &px, &py);
    EXPECT_EQ(px, 632);
    EXPECT_EQ(py, 192);
}

TEST_F(ScrollView, TheLeftButtonOnHeaderOrBottomFrameScrolls)
{
    start(60, true);
    repeat(HK_DOWN, 16);                     // marker on row 22
    snap();
    hl_click(24, 40);                        // the bottom frame: Down, top 1
    snap();
    hl_click(3, 40);                         // the header: Up, marker to row 21
    snap();
    hl_click(0, 40);                         // the top frame: Up, row 20
    // Held on the bottom frame for about half a second: one line at once, then one at
    // every repeat until it is let go.
    keys({ HK_DOWN, HK_DOWN });
    snap();
    hl_mouse(1, 320, 192);
    hl_pause(500);
    hl_mouse(0, 320, 192);
    snap();
    hl_key(HK_UP);
    run();
    ASSERT_EQ(shots.size(), 24u);
    expect_list(shots[16], 0, 22);
    expect_list(shots[17], 1, 22);
    expect_list(shots[18], 1, 21);
    expect_list(shots[19], 1, 20);
    expect_list(shots[21], 1, 22);
    // 1 at the press and one per 50 ms of holding: 11 lines in 500 ms.
    expect_list(shots[22], 12, 22);
    expect_list(shots[23], 12, 21);          // released: the scrolling stopped
}

// The wheel goes as Up and Down: the marker a row at a time, the list a line at the
// edges.
TEST_F(ScrollView, TheWheelMovesLikeUpAndDown)
{
    start(60, true);
    snap();
    hl_wheel(1, 12, 60);                     // a step down: the marker to row 7
    snap();
    hl_wheel(-1, 12, 60);                    // and back
    snap();
    repeat(HK_DOWN, 16);                     // marker on row 22
    snap();
    hl_wheel(1, 12, 60);                     // at the bottom: the list a line up
    snap();
    hl_wheel(1, 12, 60);
    hl_wheel(1, 12, 60);
    hl_wheel(1, 12, 60);
    snap();
    run();
    expect_list(shots[0], 0, 6);
    expect_list(shots[1], 0, 7);
    expect_list(shots[2], 0, 6);
    expect_list(shots[19], 0, 22);
    expect_list(shots[20], 1, 22);
    expect_list(shots.back(), 4, 22);
}

TEST_F(ScrollView, TheRightButtonClosesLikeEscapeAfterAPause)
{
    start(20, true);
    keys({ HK_DOWN });
    snap();
    hl_click(12, 60, 1);
    uint64_t t0 = clock_us();
    scroll_data();
    EXPECT_GE(clock_us() - t0, 500000u);
    EXPECT_EQ(hl_auto_escapes(), 0);
    ASSERT_EQ(shots.size(), 2u);
    expect_list(shots[1], 0, 7);
    Shot after = shot();
    EXPECT_EQ(memcmp(after.cells, menu.cells, sizeof menu.cells), 0);
}

TEST_F(ScrollView, DisplayInTheDataMenuOpensTheViewAndComesBack)
{
    start(3);
    wclose();                                // disp_data opens its own window
    bool menu_again = false;
    std::string title;
    // Each step arms the next behind the key it types, so each sees its own wait.
    hl_on_wait([&] {
        hl_key(hl_code('D'));
        hl_on_wait([&] {
            title = hl_cells(0, 25, 31);
            hl_key(HK_ESC);
            hl_on_wait([&] {
                menu_again = hl_cells(5, 27, 18) == "Display METER data" &&
                             vram[0][0].ch == 0xDA && hl_cells(0, 29, 22) == "  Display METER Data  ";
                hl_key(hl_code('R'));
            });
        });
    });
    disp_data();
    EXPECT_EQ(title, "  Display Data File: NOTES     ");
    EXPECT_TRUE(menu_again);
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_EQ(_wrec, nullptr);
}

TEST_F(ScrollView, NotesTypedInTheViewAreSavedAndPrintedByteForByte)
{
    start(3);
    keys({ HK_DOWN });
    text_keys("Hello there");
    repeat(HK_DOWN, 4);                      // row 11: below the last reading
    text_keys("ghost");
    keys({ HK_UP, HK_UP, HK_UP, HK_HOME, HK_INS });
    text_keys("0");
    run();
    EXPECT_EQ(buff_status, BUFF_READ);               // typing notes changes no state
    wclose();

    hl_key(HK_ENTER);                        // the save dialog: keep the name
    save_file();
    EXPECT_EQ(buff_status, BUFF_SAVED);
    std::string want = hdr;
    std::string r0 = reading(0), r1 = reading(1);
    r0.replace(51, 20, "0note 0             ");
    r1.replace(51, 20, "Hello there         ");
    want += r0 + r1 + reading(2);
    EXPECT_EQ(get("NOTES.DAT"), want);

    // And printed: the same records, the row typed below the list nowhere.
    fake_printer_start();
    hl_key(HK_ENTER);                        // the print box: start
    print_data();
    std::string title = std::string(20, ' ') + "PRINTOUT OF DATA FILE: NOTES   \r\n\r\n";
    EXPECT_EQ(fp_bytes(), "\n\r" + title + want + "\f");
    fake_printer_stop();
}
