// Masked input fields: mask letters and sets, literals, conversions, editing, the
// update rule, accepting and abandoning.
#include <gtest/gtest.h>

#include <cstring>

#include "headless.h"
#include "platform/kit/kit.h"

// Runs masked fields from scripted keys: winpdef defines each field, hl_text and hl_key queue the
// keys, and winpread then works through them and returns 0 on accepting. Definitions last for one
// winpread only, so each round defines its fields again. Results are checked both in the caller's
// buffer and on the screen, where window position (r, c) is screen cell (r + 3, c + 3).
static const char *NAME_MASK = "[\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|][\"*+,./:;>=<?\\|]"
                               "[\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|][\"*+,./:;>=<?\\|]"
                               "[\"*+,./:;>=<?\\|][\"*+,./:;>=<?\\|]";

class KitInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        wopen(2, 2, 20, 70, 0, 0x5F, 0x5F);   // inside starts at screen row 3, column 3
    }
    // Types `text` into a fresh field with `mask` and returns what it stored.
    std::string typed(const char *mask, const char *text, int conv = 0)
    {
        char buf[64];
        // The filler shows that winpread writes every position, blanks included, and ends the
        // string itself. A mask may have at most 63 positions here.
        memset(buf, 'x', sizeof buf);
        EXPECT_EQ(winpdef(1, 1, buf, mask, conv, 0x0F, 0, nullptr), 0);
        hl_text(text);
        hl_key(HK_ENTER);
        EXPECT_EQ(winpread(), 0);
        return buf;
    }
};

TEST_F(KitInput, MaskLettersAcceptTheirCharacters)
{
    // A refused character is dropped and the position stays. With "%%%%" and "1a2 ", the 1 is
    // stored, the a refused, then 2 and the blank are stored, and the untouched last position
    // stays blank: "12  ". Angle brackets list what is allowed, square brackets what is refused.
    struct { const char *mask; const char *text; const char *want; int conv; } cases[] = {
        { "%%%%", "1a2 ", "12  ", 0 },
        { "####", "x9-8", "98  ", 0 },
        { "9999", "+-.5", "+-.5", 0 },
        { "9999", "ab1/", "1   ", 0 },
        { "****", "a~ z", "a~ z", 0 },
        { "AAAA", "a1B.", "aB  ", 0 },
        { "LLLL", "aBcD", "abcd", 0 },
        { "UUUU", "aBcD", "ABCD", 0 },
        { "MMMMMM", "aBC dE", "Abc De", 0 },
        { "PPPP", "a1.Z", "a1Z ", 0 },
        { "XXXX", "_b3-", "b3  ", 0 },
        { "DDDD", "1-/a", "1-/ ", 0 },
        { "TTTTT", "(1)-x", "(1)- ", 0 },
        { "YYYY", "yNxA", "yN  ", 0 },
        { "<abc><abc>", "dbxa", "ba", 0 },
        { "[abc][abc]", "axd", "xd", 0 },
        { "****", "aBcD", "ABCD", 'U' },
        { "****", "aBcD", "abcd", 'L' },
        { "******", "aBC dE", "Abc De", 'M' },
        { "UUUU", "ab", "AB  ", 'L' },           // the mask letter's own conversion wins
        { "?", "\x7f", "\x7f", 0 },
    };
    for (auto &k : cases) {
        wcclear(0x5F);
        EXPECT_EQ(typed(k.mask, k.text, k.conv), k.want) << k.mask << " <- " << k.text;
    }
}

TEST_F(KitInput, LiteralsAreShownAndSkipped)
{
    // The buffer holds the six digits without the slashes. Typing 1231 replaces the first four and
    // keeps 93, so the buffer reads 123193 while the screen shows 12/31/93.
    char date[] = "010293";
    ASSERT_EQ(winpdef(6, 28, date, "%%'/'%%'/'%%", 0, 0x0F, 1, nullptr), 0);
    std::string shown;
    hl_on_wait([&] { shown = hl_cells(9, 31, 8); });
    hl_text("1231");
    hl_key(HK_ENTER);
    EXPECT_EQ(winpread(), 0);
    EXPECT_EQ(shown, "01/02/93");
    EXPECT_STREQ(date, "123193");
    EXPECT_EQ(hl_cells(9, 31, 8), "12/31/93");
    // Column 33 is the first slash (31 + 2), so literals take the field's attribute too.
    EXPECT_EQ(hl_attr(9, 33), 0x0F);

    char val[] = "123";
    ASSERT_EQ(winpdef(8, 31, val, "%%'.'%", 0, 0x0F, 1, nullptr), 0);
    hl_text("4 7");
    hl_key(HK_ENTER);
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(val, "4 7");
    // The blank typed at the second position is stored like a digit, and the 7 lands after the
    // point, which takes no place in val.
    EXPECT_EQ(hl_cells(11, 34, 4), "4 .7");
}

TEST_F(KitInput, FileNameMaskRefusesEachExcludedCharacter)
{
    // The same fourteen characters that each set of NAME_MASK excludes. The mask has eight sets,
    // and the spaces between them add no position, so a refused character leaves exactly eight
    // blanks.
    const char *refused = ".*?:\\|/,;+=<>\"";
    for (const char *p = refused; *p; p++) {
        char one[2] = { *p, 0 };
        wcclear(0x5F);
        EXPECT_EQ(typed(NAME_MASK, one, 'U'), "        ") << *p;
    }
    wcclear(0x5F);
    EXPECT_EQ(typed(NAME_MASK, "my-dat_1", 'U'), "MY-DAT_1");
    wcclear(0x5F);
    EXPECT_EQ(typed(NAME_MASK, "a b", 'U'), "A B     ");   // blanks are accepted
}

// Code page 437 characters above ASCII, as the terminal gives UTF-8 letters (scan code
// 0): any-printable positions take them, file name positions do not.
TEST_F(KitInput, AccentedLettersInTextNotInFileNames)
{
    // In the second case 0xFF is refused without using a position, so 0xE1 becomes the first
    // character, x the second, and the third stays blank.
    struct { const char *mask; std::initializer_list<uint16_t> keys; const char *want; } cases[] = {
        { "******", { hl_code('J'), 0x0082, 0x0081, 0x00A4, 0x0090, 0x00A5 },
          "J\x82\x81\xa4\x90\xa5" },
        { "***", { 0x00FF, 0x00E1, hl_code('x') }, "\xe1x " },   // no-break space refused
        { "[abc][abc][abc]", { 0x0082, hl_code('x'), 0x00A4 }, "x  " },
    };
    for (auto &k : cases) {
        wcclear(0x5F);
        char buf[16];
        memset(buf, 'x', sizeof buf);
        ASSERT_EQ(winpdef(1, 1, buf, k.mask, 0, 0x0F, 0, nullptr), 0);
        hl_keys(k.keys);
        hl_key(HK_ENTER);
        EXPECT_EQ(winpread(), 0);
        EXPECT_EQ(std::string(buf), k.want) << k.mask;
    }
}

TEST_F(KitInput, UpdateModeBufferLengthMustMatch)
{
    char shortbuf[] = "12345";                         // one short of the six positions
    // The length is compared with the input positions alone; the two slashes do not count.
    EXPECT_EQ(winpdef(1, 1, shortbuf, "%%'/'%%'/'%%", 0, 0x0F, 1, nullptr), 14);
    std::string before = hl_window_text();
    hl_key(HK_ENTER);
    EXPECT_EQ(winpread(), 7);
    EXPECT_EQ(hl_waits(), 0);                          // returned at once
    EXPECT_EQ(hl_window_text(), before);
    // The Enter queued above is still unread, because the refused definition left winpread no
    // field to wait on.
    EXPECT_EQ(hl_script_left(), 1);
    EXPECT_STREQ(shortbuf, "12345");
}

TEST_F(KitInput, MaskWithoutPositionAndNoWindow)
{
    char b[8] = "";
    // A mask of literals alone has nowhere to type, so it is refused and defines no field, as the
    // 7 from winpread shows.
    EXPECT_EQ(winpdef(1, 1, b, "'abc'", 0, 0x0F, 0, nullptr), 6);
    EXPECT_EQ(winpread(), 7);
    wclose();
    EXPECT_EQ(winpdef(1, 1, b, "%%", 0, 0x0F, 0, nullptr), 3);
}

TEST_F(KitInput, EditingKeys)
{
    // Typing overwrites. End goes just past the last nonblank, or to the last position when the
    // field is full: "abc   " takes Z as "abcZ  ", "abcdef" as "abcdeZ". Backspace and Del close
    // the gap and add a blank at the end; Ins opens a blank and pushes the last character out.
    // Moves beyond either end stay put.
    struct { const char *start; std::initializer_list<uint16_t> keys; const char *want; } cases[] = {
        { "abcdef", { HK_RIGHT, HK_RIGHT, hl_code('X') }, "abXdef" },
        { "abcdef", { HK_END, hl_code('Z') }, "abcdeZ" },
        { "abc   ", { HK_END, hl_code('Z') }, "abcZ  " },
        { "abcdef", { HK_END, HK_HOME, hl_code('Z') }, "Zbcdef" },
        { "abcdef", { HK_RIGHT, HK_RIGHT, HK_BKSP }, "acdef " },
        { "abcdef", { HK_BKSP }, "abcdef" },
        { "abcdef", { HK_RIGHT, HK_DEL }, "acdef " },
        { "abcdef", { HK_RIGHT, HK_INS }, "a bcde" },
        { "abcdef", { HK_RIGHT, HK_INS, hl_code('Q') }, "aQbcde" },
        { "ab cd ", { HK_CRIGHT, hl_code('X') }, "ab Xd " },
        { "ab cd ", { HK_END, HK_CLEFT, hl_code('X') }, "ab Xd " },
        { "abcdef", { HK_LEFT, hl_code('1') }, "1bcdef" },
        { "abcdef", { HK_END, HK_RIGHT, HK_RIGHT, hl_code('1') }, "abcde1" },
    };
    for (auto &k : cases) {
        // Every start value has exactly six characters, matching the six mask positions as update
        // mode requires.
        char buf[8];
        strcpy(buf, k.start);
        wcclear(0x5F);
        ASSERT_EQ(winpdef(1, 1, buf, "******", 0, 0x0F, 1, nullptr), 0);
        for (uint16_t key : k.keys) hl_key(key);
        hl_key(HK_ENTER);
        EXPECT_EQ(winpread(), 0);
        EXPECT_STREQ(buf, k.want) << k.start;
    }
}

TEST_F(KitInput, FieldsMoveWithTabEnterArrowsAndAcceptAtTheEnd)
{
    char a[] = "aaa", b[] = "bbb", c[] = "ccc";
    // Called before each winpread. The fields open with what the buffers hold, so each round
    // builds on the results of the one before.
    auto define = [&] {
        winpdef(1, 1, a, "***", 0, 0x0F, 1, nullptr);
        winpdef(2, 1, b, "***", 0, 0x0F, 1, nullptr);
        winpdef(3, 1, c, "***", 0, 0x0F, 1, nullptr);
    };
    define();
    // Enter in the second field only moves on; in the last field it accepts them all.
    hl_keys({ hl_code('1'), HK_TAB, hl_code('2'), HK_ENTER, hl_code('3'), HK_ENTER });
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(a, "1aa");
    EXPECT_STREQ(b, "2bb");
    EXPECT_STREQ(c, "3cc");

    define();
    // Shift-Tab wraps from a to c, where x goes; Up leads to b for y; Down twice passes c and
    // wraps to a for z. Ctrl-Enter then accepts from the first field, where a plain Enter would
    // move on.
    hl_keys({ HK_STAB, hl_code('x'), HK_UP, hl_code('y'), HK_DOWN, HK_DOWN, hl_code('z'),
              HK_CENTER });
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(a, "zaa");
    EXPECT_STREQ(b, "ybb");
    EXPECT_STREQ(c, "xcc");

    define();
    hl_keys({ HK_CENTER });                               // Ctrl-Enter in the first field
    EXPECT_EQ(winpread(), 0);
    EXPECT_STREQ(a, "zaa");
}

TEST_F(KitInput, EscapeLeavesEveryBufferAsItWas)
{
    char a[] = "abc", b[] = "12";
    winpdef(1, 1, a, "***", 'U', 0x0F, 1, nullptr);
    winpdef(2, 1, b, "%%", 0, 0x0F, 1, nullptr);
    hl_keys({ hl_code('z'), HK_TAB, hl_code('9'), HK_ESC });
    EXPECT_EQ(winpread(), 5);
    // Neither the typed z nor the upper-case conversion reaches the buffer: edits are written back
    // only on accepting.
    EXPECT_STREQ(a, "abc");
    EXPECT_STREQ(b, "12");
    EXPECT_EQ(winpread(), 7);                             // definitions are gone
}

TEST_F(KitInput, NewFieldStartsBlankAndFillsWholeLength)
{
    // Twenty-five positions and the terminator. The Q filler must not show up, since a field
    // outside update mode ignores the old contents.
    char name[26];
    memset(name, 'Q', sizeof name);
    winpdef(1, 1, name, "*************************", 0, 0x0F, 0, nullptr);
    std::string shown;
    hl_on_wait([&] { shown = hl_cells(4, 4, 25); });
    hl_text("Jo Smith");
    hl_key(HK_ENTER);
    EXPECT_EQ(winpread(), 0);
    EXPECT_EQ(shown, std::string(25, ' '));
    EXPECT_EQ(std::string(name), "Jo Smith" + std::string(17, ' '));
    EXPECT_EQ(strlen(name), 25u);
    EXPECT_EQ(hl_attr(4, 4), 0x0F);
    // The cell just left of the field keeps the window's colour.
    EXPECT_EQ(hl_attr(4, 3), 0x5F);
}

TEST_F(KitInput, CursorFollowsTheInputPosition)
{
    char d[] = "      ";
    winpdef(0, 0, d, "%%'/'%%'/'%%", 0, 0x0F, 1, nullptr);
    CursorShape at[3];
    // Callbacks queue in order with the keys, so each sees the cursor as the keys before it left
    // it.
    hl_on_wait([&] { at[0] = hl_cursor(); });
    hl_text("12");
    hl_on_wait([&] { at[1] = hl_cursor(); });
    hl_key(HK_RIGHT);
    hl_on_wait([&] { at[2] = hl_cursor(); });
    hl_key(HK_ENTER);
    winpread();
    EXPECT_EQ(at[0].col, 3);
    // Two digits and the slash: 3 + 2 + 1.
    EXPECT_EQ(at[1].col, 6);      // past the slash
    EXPECT_EQ(at[2].col, 7);
    EXPECT_EQ(at[0].row, 3);
}
