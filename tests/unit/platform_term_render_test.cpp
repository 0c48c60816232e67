// Code page 437 glyphs and IBM attributes as the terminal shows them.
#include <gtest/gtest.h>

#include <set>

#include "platform/term/colors.h"
#include "platform/term/term.h"

namespace {

struct GlyphCase { unsigned char cp; uint32_t u; };

const GlyphCase glyphs[] = {
    { 0xDA, 0x250C }, { 0xC4, 0x2500 }, { 0xBF, 0x2510 }, { 0xB3, 0x2502 },
    { 0xC0, 0x2514 }, { 0xD9, 0x2518 }, { 0xC9, 0x2554 }, { 0xCD, 0x2550 },
    { 0xBB, 0x2557 }, { 0xBA, 0x2551 }, { 0xC8, 0x255A }, { 0xBC, 0x255D },
    { 0xC5, 0x253C }, { 0xB0, 0x2591 }, { 0xDB, 0x2588 }, { 0xDF, 0x2580 },
    { 0x80, 0x00C7 }, { 0x82, 0x00E9 }, { 0x9E, 0x20A7 }, { 0xA8, 0x00BF },
    { 0xE1, 0x00DF }, { 0xE6, 0x00B5 }, { 0xF8, 0x00B0 }, { 0xFA, 0x00B7 },
    { 0xFE, 0x25A0 }, { 0xFF, 0x00A0 }, { 0x01, 0x263A }, { 0x07, 0x2022 },
    { 0x10, 0x25BA }, { 0x18, 0x2191 }, { 0x1F, 0x25BC }, { 0x7F, 0x2302 },
    { 0x00, 0x0020 }, { 'A', 'A' }, { '~', '~' }, { ' ', ' ' },
};

TEST(Cp437, SpotChecks)
{
    for (const GlyphCase &g : glyphs)
        EXPECT_EQ(cp437_to_unicode(g.cp), g.u) << std::hex << int(g.cp);
}

// Every character shows as a printable glyph of its own (0 and the blank both blank).
TEST(Cp437, AllPrintableAndDistinct)
{
    std::set<uint32_t> seen;
    for (int c = 1; c < 256; c++) {
        uint32_t u = cp437_to_unicode((unsigned char)c);
        EXPECT_GE(u, 0x20u) << c;
        EXPECT_FALSE(u >= 0x7F && u < 0xA0) << c;
        EXPECT_TRUE(seen.insert(u).second) << "duplicate glyph for " << c;
    }
}

TEST(Cp437, TypedCharactersMapBack)
{
    for (int c = 0x20; c < 256; c++) {
        if (c == 0x7F) continue;
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode((unsigned char)c)), c) << c;
    }
    EXPECT_EQ(unicode_to_cp437(0x20AC), -1);    // euro sign: not in the code page
}

struct StyleCase { unsigned char attr; int colors; short fg, bg; bool bold, blink; };

// Curses colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
const StyleCase styles[] = {
    { 0x1F, 256, 15, 4, false, false },   // bright white on blue
    { 0x1F, 8, 7, 4, true, false },       // ... bold where bright colours are missing
    { 0x1E, 256, 11, 4, false, false },   // yellow on blue
    { 0x4F, 256, 15, 1, false, false },   // bright white on red
    { 0x5F, 16, 15, 5, false, false },    // bright white on magenta
    { 0x6F, 256, 15, 3, false, false },   // bright white on brown
    { 0x6B, 256, 14, 3, false, false },   // light cyan on brown
    { 0x6B, 8, 6, 3, true, false },
    { 0x70, 256, 0, 7, false, false },    // black on light grey
    { 0x0F, 256, 15, 0, false, false },
    { 0x10, 256, 0, 4, false, false },
    { 0x9F, 256, 15, 4, false, true },    // blinking bright white on blue
    { 0x01, 256, 4, 0, false, false },    // blue
    { 0x04, 256, 1, 0, false, false },    // red
    { 0x03, 256, 6, 0, false, false },    // cyan
    { 0x06, 256, 3, 0, false, false },    // brown
    { 0x08, 256, 8, 0, false, false },    // dark grey
    { 0xF0, 256, 0, 7, false, true },     // bit 7 is blink, not a bright background
};

TEST(AttrStyle, IbmColoursInCursesOrder)
{
    for (const StyleCase &c : styles) {
        TermStyle s = attr_style(c.attr, c.colors);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.attr) << " colours " << std::dec
                                        << c.colors);
        EXPECT_EQ(s.fg, c.fg);
        EXPECT_EQ(s.bg, c.bg);
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.blink, c.blink);
    }
}

TEST(AttrStyle, ColourToCursesIsAPermutation)
{
    std::set<short> seen;
    for (int i = 0; i < 8; i++) seen.insert(ibm_to_curses(i));
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(ibm_to_curses(1), 4);
    EXPECT_EQ(ibm_to_curses(4), 1);
    EXPECT_EQ(ibm_to_curses(3), 6);
    EXPECT_EQ(ibm_to_curses(6), 3);
}

// Each colour combination has its own pair; blink does not need one.
TEST(AttrStyle, PairsTellColoursApart)
{
    std::set<short> pairs;
    for (int a = 0; a < 128; a++) {
        short p = attr_pair((unsigned char)a, 256, 32767);
        EXPECT_GT(p, 0);
        EXPECT_EQ(attr_pair((unsigned char)(a | 0x80), 256, 32767), p);
        pairs.insert(p);
    }
    EXPECT_EQ(pairs.size(), 128u);

    // Eight colours: a bright foreground shares the pair of its dim one (it is bold).
    EXPECT_EQ(attr_pair(0x1F, 8, 64), attr_pair(0x17, 8, 64));
    EXPECT_NE(attr_pair(0x1F, 8, 64), attr_pair(0x4F, 8, 64));
    // Too few pairs: the terminal's default pair rather than a pair that is not there.
    EXPECT_EQ(attr_pair(0x77, 8, 64), 0);
}

}   // namespace
