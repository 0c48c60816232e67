// Terminal byte sequences -> BIOS key codes and mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/keys.h"

namespace {

// Feeds the bytes in one read, then drains; settles what is left as after the Escape
// timeout. Keys come out as their codes, mouse reports as 0xF000 | buttons.
std::vector<uint16_t> decode(const std::string &bytes, KeyDecoder *d = nullptr)
{
    // Used only when the caller brings no decoder. A decoder passed in must already be
    // initialised, and the caller can read its state afterwards, such as the count in refused.
    KeyDecoder own;
    if (!d) { keydec_init(&own); d = &own; }
    // The number of bytes taken is not checked, so a test string has to fit into KEYDEC_BUF.
    keydec_push(d, reinterpret_cast<const unsigned char *>(bytes.data()), (int)bytes.size());
    std::vector<uint16_t> out;
    ConEvent ev;
    for (;;) {
        KeyDecResult r = keydec_next(d, &ev, false);
        // The timeout is reported only when the decoder asks for more. A lone Escape first gives
        // KD_NEED_MORE, then 0x011B on the second call; a cut-off CSI gives no event even then,
        // and the loop ends.
        if (r == KD_NEED_MORE) r = keydec_next(d, &ev, true);
        if (r != KD_EVENT) break;
        // A left button held comes out as 0xF001, a value no row of the key table expects, so a
        // mouse report among keys is seen as a mismatch.
        out.push_back(ev.type == ConEvent::KEY ? ev.key : (uint16_t)(0xF000 | ev.buttons));
    }
    return out;
}

// In a key code the high byte is the scan code and the low byte the character: 'a' is 0x1E61, from
// scan code 0x1E and 0x61. Keys without a character have 0 below, as Up has in 0x4800.
struct KeyCase { const char *name; std::string bytes; std::vector<uint16_t> keys; };

// Some strings are split, as in "\x1b" "1", because a hex escape takes in every hex digit that
// follows. The modifier in a sequence is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 means
// Ctrl. For sequences that give no key, a letter or Enter behind them shows that the decoder finds
// its way back to ordinary input.
const KeyCase key_cases[] = {
    { "up CSI", "\x1b[A", { 0x4800 } },
    { "down CSI", "\x1b[B", { 0x5000 } },
    { "right CSI", "\x1b[C", { 0x4D00 } },
    { "left CSI", "\x1b[D", { 0x4B00 } },
    { "up SS3", "\x1bOA", { 0x4800 } },
    { "left SS3", "\x1bOD", { 0x4B00 } },
    { "home CSI H", "\x1b[H", { 0x4700 } },
    { "end CSI F", "\x1b[F", { 0x4F00 } },
    { "home SS3", "\x1bOH", { 0x4700 } },
    { "end SS3", "\x1bOF", { 0x4F00 } },
    { "home 1~", "\x1b[1~", { 0x4700 } },
    { "home 7~ (rxvt)", "\x1b[7~", { 0x4700 } },
    { "end 4~", "\x1b[4~", { 0x4F00 } },
    { "end 8~ (rxvt)", "\x1b[8~", { 0x4F00 } },
    { "insert", "\x1b[2~", { 0x5200 } },
    { "delete", "\x1b[3~", { 0x5300 } },
    { "page up", "\x1b[5~", { 0x4900 } },
    { "page down", "\x1b[6~", { 0x5100 } },
    { "shift-tab", "\x1b[Z", { 0x0F00 } },
    { "tab", "\t", { 0x0F09 } },
    { "enter", "\r", { 0x1C0D } },
    { "line feed is ctrl-enter", "\n", { 0x1C0A } },
    { "ctrl-enter CSI u", "\x1b[13;5u", { 0x1C0A } },
    { "ctrl-enter modifyOtherKeys", "\x1b[27;5;13~", { 0x1C0A } },
    { "keypad enter SS3", "\x1bOM", { 0x1C0D } },
    { "backspace DEL", "\x7f", { 0x0E08 } },
    { "backspace BS", "\x08", { 0x0E08 } },
    { "F1 SS3", "\x1bOP", { 0x3B00 } },
    { "F4 SS3", "\x1bOS", { 0x3E00 } },
    { "F1 11~", "\x1b[11~", { 0x3B00 } },
    { "F5 15~", "\x1b[15~", { 0x3F00 } },
    { "F6 17~", "\x1b[17~", { 0x4000 } },
    { "F10 21~", "\x1b[21~", { 0x4400 } },
    { "F11 23~", "\x1b[23~", { 0x8500 } },
    { "F12 24~", "\x1b[24~", { 0x8600 } },
    { "F1 linux console", "\x1b[[A", { 0x3B00 } },
    { "F5 linux console", "\x1b[[E", { 0x3F00 } },
    { "shift-F1 xterm", "\x1b[1;2P", { 0x5400 } },
    { "ctrl-F5", "\x1b[15;5~", { 0x6200 } },
    { "alt-F10", "\x1b[21;3~", { 0x7100 } },
    { "ctrl-left", "\x1b[1;5D", { 0x7300 } },
    { "ctrl-right", "\x1b[1;5C", { 0x7400 } },
    { "shift-up is up", "\x1b[1;2A", { 0x4800 } },
    { "ctrl-home", "\x1b[1;5H", { 0x7700 } },
    { "ctrl-page-down", "\x1b[6;5~", { 0x7600 } },
    { "ctrl-up SS3 with modifier", "\x1bO5A", { 0x8D00 } },
    { "lone escape", "\x1b", { 0x011B } },
    { "two escapes", "\x1b\x1b", { 0x011B, 0x011B } },
    { "escape then up", "\x1b\x1b[A", { 0x011B, 0x4800 } },
    { "alt-x", "\x1bx", { 0x2D00 } },
    { "alt-X", "\x1bX", { 0x2D00 } },
    { "alt-1", "\x1b" "1", { 0x7800 } },
    { "alt-0", "\x1b" "0", { 0x8100 } },
    { "escape O cut off is alt-O", "\x1bO", { 0x1800 } },
    { "printable", "aZ 1!", { 0x1E61, 0x2C5A, 0x3920, 0x0231, 0x0221 } },
    { "punctuation", "-=[];'`\\,./", { 0x0C2D, 0x0D3D, 0x1A5B, 0x1B5D, 0x273B, 0x2827,
                                       0x2960, 0x2B5C, 0x332C, 0x342E, 0x352F } },
    { "shifted punctuation", "_+{}:\"~|<>?", { 0x0C5F, 0x0D2B, 0x1A7B, 0x1B7D, 0x273A,
                                               0x2822, 0x297E, 0x2B7C, 0x333C, 0x343E,
                                               0x353F } },
    { "ctrl-a", "\x01", { 0x1E01 } },
    { "ctrl-z", "\x1a", { 0x2C1A } },
    { "utf-8 e acute as cp437", "\xc3\xa9", { 0x0082 } },
    { "utf-8 without cp437 glyph is dropped", "\xe2\x82\xac" "a", { 0x1E61 } },
    { "stray continuation byte dropped", "\x80" "a", { 0x1E61 } },
    { "device attributes reply swallowed", "\x1b[?64;1;4c" "a", { 0x1E61 } },
    { "focus report swallowed", "\x1b[I\x1b[O" "b", { 0x3062 } },
    { "paste brackets swallowed", "\x1b[200~x\x1b[201~", { 0x2D78 } },
    { "unknown final swallowed", "\x1b[99z" "a", { 0x1E61 } },
    { "unknown tilde code swallowed", "\x1b[99~" "a", { 0x1E61 } },
    { "cut-off CSI swallowed", "\x1b[1;", {} },
    { "CSI broken by control byte", "\x1b[1\r", { 0x1C0D } },
    { "runaway CSI swallowed",
      "\x1b[" + std::string(40, '1') + "A" "a", { 0x1E61 } },
    { "runaway CSI broken off by a key", "\x1b[" + std::string(40, '2') + "\r", { 0x1C0D } },
    { "keys in one read", "\x1b[Aq\x1b[B", { 0x4800, 0x1071, 0x5000 } },
};

// googletest finds this through the namespace of KeyCase and then prints a failing case by its
// name instead of raw bytes.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

// Holds no state; it lets both tests below run over the same rows, each with a fresh decoder.
class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, OneRead)
{
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys) << GetParam().name;
}

// The same bytes arriving one by one: nothing comes out before a sequence is whole.
TEST_P(KeySequences, ByteByByte)
{
    const KeyCase &c = GetParam();
    KeyDecoder d;
    keydec_init(&d);
    std::vector<uint16_t> out;
    ConEvent ev;
    for (unsigned char b : c.bytes) {
        keydec_push(&d, &b, 1);
        // The timeout is never reported inside the loop, so an unfinished sequence stays in the
        // decoder. For "\x1b[A" the first two bytes give nothing and the third gives 0x4800;
        // settling too early would leave an extra 0x011B in the result.
        while (keydec_next(&d, &ev, false) == KD_EVENT)
            out.push_back(ev.type == ConEvent::KEY ? ev.key : (uint16_t)(0xF000 | ev.buttons));
    }
    // Only now may the rest be settled: "\x1bO" has stayed pending until here and becomes Alt-O,
    // 0x1800.
    while (keydec_next(&d, &ev, true) == KD_EVENT)
        out.push_back(ev.type == ConEvent::KEY ? ev.key : (uint16_t)(0xF000 | ev.buttons));
    EXPECT_EQ(out, c.keys) << c.name;
}

// Each row becomes a test case of both OneRead and ByteByByte, so a new row must hold for either
// way of arriving.
INSTANTIATE_TEST_SUITE_P(Terminal, KeySequences, ::testing::ValuesIn(key_cases));

TEST(KeyDecoder, EscapeWaitsForTheTimeout)
{
    KeyDecoder d;
    keydec_init(&d);
    ConEvent ev;
    const unsigned char esc = 0x1B, br = '[', a = 'A';
    keydec_push(&d, &esc, 1);
    // KD_NEED_MORE, not KD_EMPTY: the caller has to learn that a byte is held back and that a
    // timeout must settle it.
    EXPECT_EQ(keydec_next(&d, &ev, false), KD_NEED_MORE);
    keydec_push(&d, &br, 1);
    EXPECT_EQ(keydec_next(&d, &ev, false), KD_NEED_MORE);
    keydec_push(&d, &a, 1);
    ASSERT_EQ(keydec_next(&d, &ev, false), KD_EVENT);
    EXPECT_EQ(ev.key, 0x4800);
    // The three bytes were used up as one key, with nothing left to come out as a letter.
    EXPECT_EQ(keydec_next(&d, &ev, false), KD_EMPTY);

    keydec_push(&d, &esc, 1);
    // The same single byte, now with the timeout reported, is the Escape key: scan code 0x01,
    // character 0x1B.
    ASSERT_EQ(keydec_next(&d, &ev, true), KD_EVENT);
    EXPECT_EQ(ev.type, ConEvent::KEY);
    EXPECT_EQ(ev.key, 0x011B);
}

// A character typed that code page 437 lacks gives no key and is counted, so the
// console can ring the bell for it; one the code page has is not.
TEST(KeyDecoder, CharactersTheCodePageLacksAreCounted)
{
    // In the mixed row two characters are refused while the letters around them still come
    // through. In the last row 0xC3 needs a continuation byte, which 'a' is not; it is dropped
    // uncounted and 'a' remains a key.
    struct { const char *name; std::string bytes; std::vector<uint16_t> keys; int refused; } cases[] = {
        { "O slash", "\xc3\x98", {}, 1 },
        { "euro", "\xe2\x82\xac", {}, 1 },
        { "a smiley, a control code in the page", "\xe2\x98\xba", {}, 1 },
        { "an emoji", "\xf0\x9f\x98\x80", {}, 1 },
        { "e acute", "\xc3\xa9", { 0x0082 }, 0 },
        { "euro between letters", "a\xe2\x82\xac\xc3\x98" "b", { 0x1E61, 0x3062 }, 2 },
        { "a broken sequence is no typed character", "\xc3" "a", { 0x1E61 }, 0 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each row, since refused adds up over all the input a decoder sees.
        KeyDecoder d;
        keydec_init(&d);
        EXPECT_EQ(decode(c.bytes, &d), c.keys);
        EXPECT_EQ(d.refused, c.refused);
    }
}

TEST(KeyDecoder, PushStopsWhenFull)
{
    KeyDecoder d;
    keydec_init(&d);
    std::string many(KEYDEC_BUF + 10, 'a');
    // The return value is the number of bytes accepted, not offered: the ten that did not fit stay
    // with the caller.
    EXPECT_EQ(keydec_push(&d, reinterpret_cast<const unsigned char *>(many.data()),
                          (int)many.size()), KEYDEC_BUF);
    EXPECT_EQ(keydec_room(&d), 0);
    ConEvent ev;
    int n = 0;
    while (keydec_next(&d, &ev, false) == KD_EVENT) n++;
    // Each 'a' is one key, so the count shows that the refused bytes neither overwrote the stored
    // ones nor slipped in.
    EXPECT_EQ(n, KEYDEC_BUF);
}

// Mouse reports: the buttons held after each report, the pointer at 8 pixels a cell.
struct MouseCase { const char *name; std::string bytes; int buttons, x, y; };

// In the form with '<' come button, column and row, counted from 1, then M for a press or m for a
// release: column 10, row 5 gives x = 9 * 8 = 72 and y = 4 * 8 = 32. Button 0 is left and sets bit
// 1, button 2 is right and sets bit 2; 4 is added for Shift. The old form sends each value as one
// byte with 32 added, and its release code 3 names no button, so none is held afterwards.
const MouseCase mouse_cases[] = {
    { "left press", "\x1b[<0;10;5M", 1, 72, 32 },
    { "left press, release", "\x1b[<0;10;5M\x1b[<0;10;5m", 0, 72, 32 },
    { "right press", "\x1b[<2;1;1M", 2, 0, 0 },
    { "left then right held", "\x1b[<0;1;1M\x1b[<2;3;4M", 3, 16, 24 },
    { "both, left let go", "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;41;13m", 2, 320, 96 },
    { "shift held with the click", "\x1b[<4;2;2M", 1, 8, 8 },
    { "beyond the screen is clamped", "\x1b[<0;200;90M", 1, 79 * 8, 24 * 8 },
    { "old X10 report", std::string("\x1b[M") + char(32 + 0) + char(32 + 10) + char(32 + 5),
      1, 72, 32 },
    { "old X10 release", std::string("\x1b[M") + char(32) + char(33) + char(33)
                         + "\x1b[M" + char(32 + 3) + char(33) + char(33), 0, 0, 0 },
};

void PrintTo(const MouseCase &c, std::ostream *os) { *os << c.name; }

// The rows run under the name Terminal/MouseReports, apart from the plain tests further down that
// use MouseReports alone.
class MouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, LastReport)
{
    const MouseCase &c = GetParam();
    KeyDecoder d;
    keydec_init(&d);
    keydec_push(&d, reinterpret_cast<const unsigned char *>(c.bytes.data()), (int)c.bytes.size());
    ConEvent ev{}, last{};
    int n = 0;
    while (keydec_next(&d, &ev, true) == KD_EVENT) {
        // A report that fell apart into keys would stop the test here.
        ASSERT_EQ(ev.type, ConEvent::MOUSE) << c.name;
        // Only the state after the last report counts. It builds up in the decoder: left gives 1,
        // right on top gives 3, letting go of left gives 2.
        last = ev;
        n++;
    }
    // Needed because last starts out zeroed and would satisfy the row that expects 0, 0, 0 without
    // a single report decoded.
    ASSERT_GT(n, 0) << c.name;
    EXPECT_EQ(last.buttons, c.buttons) << c.name;
    EXPECT_EQ(last.x, c.x) << c.name;
    EXPECT_EQ(last.y, c.y) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Terminal, MouseReports, ::testing::ValuesIn(mouse_cases));

TEST(MouseReports, MiddleButtonAndSidewaysWheelGiveNothing)
{
    // Neither the press nor the release may give an event, not even one with no buttons set.
    EXPECT_TRUE(decode("\x1b[<1;5;5M\x1b[<1;5;5m").empty());
    EXPECT_TRUE(decode("\x1b[<66;5;5M\x1b[<67;5;5M").empty());
    // The letter behind the report shows that the report was consumed and did not hold up later
    // input.
    EXPECT_EQ(decode("\x1b[<66;5;5Ma"), std::vector<uint16_t>{ 0x1E61 });
}

// Wheel steps, in both report forms, keep the buttons held and say where they happened.
TEST(MouseReports, WheelStepsUpAndDown)
{
    KeyDecoder d;
    keydec_init(&d);
    // Codes 64 and 65 are wheel up and down, and 68 is 64 with Shift added. The last report is in
    // the old form, where 32 + 65 is the byte for 'a'; the real 'a' behind it must still come out
    // as a key.
    const std::string bytes = std::string("\x1b[<0;3;4M\x1b[<64;10;5M\x1b[<65;10;5M\x1b[<68;1;1M")
                              + "\x1b[M" + char(32 + 65) + char(33) + char(33) + "a";
    keydec_push(&d, reinterpret_cast<const unsigned char *>(bytes.data()), (int)bytes.size());
    ConEvent ev{};
    ASSERT_EQ(keydec_next(&d, &ev, true), KD_EVENT);        // left press
    EXPECT_EQ(ev.wheel, 0);
    // Up is -1 and down is 1. Column 10, row 5 gives 72, 32, and the final two steps happen in the
    // top left cell.
    struct { int wheel, x, y; } want[] = { { -1, 72, 32 }, { 1, 72, 32 }, { -1, 0, 0 }, { 1, 0, 0 } };
    for (auto &w : want) {
        ASSERT_EQ(keydec_next(&d, &ev, true), KD_EVENT);
        EXPECT_EQ(ev.type, ConEvent::MOUSE);
        EXPECT_EQ(ev.wheel, w.wheel);
        EXPECT_EQ(ev.buttons, 1);                             // the left button still held
        EXPECT_EQ(ev.x, w.x);
        EXPECT_EQ(ev.y, w.y);
    }
    // The key comes directly after the fourth step, so no step produced a second event such as a
    // release.
    ASSERT_EQ(keydec_next(&d, &ev, true), KD_EVENT);
    EXPECT_EQ(ev.type, ConEvent::KEY);
    EXPECT_EQ(ev.key, 0x1E61);
}

TEST(MouseReports, SplitReportWaits)
{
    KeyDecoder d;
    keydec_init(&d);
    ConEvent ev;
    // The cut falls inside the column number, where "3" might still have gone on with more digits.
    // The decoder keeps the first part, so the second push carries just the rest; column 3, row 4
    // then gives 16, 24.
    const std::string a = "\x1b[<0;3", b = ";4M";
    keydec_push(&d, reinterpret_cast<const unsigned char *>(a.data()), (int)a.size());
    EXPECT_EQ(keydec_next(&d, &ev, false), KD_NEED_MORE);
    keydec_push(&d, reinterpret_cast<const unsigned char *>(b.data()), (int)b.size());
    ASSERT_EQ(keydec_next(&d, &ev, false), KD_EVENT);
    EXPECT_EQ(ev.type, ConEvent::MOUSE);
    EXPECT_EQ(ev.buttons, 1);
    EXPECT_EQ(ev.x, 16);
    EXPECT_EQ(ev.y, 24);
}

}   // namespace
