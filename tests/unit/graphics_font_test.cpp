// The built-in stroked font: glyphs as the font text gives them, and how they are drawn.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"

namespace {

std::vector<std::array<int, 4>> segs;
void record(int x1, int y1, int x2, int y2) { segs.push_back({ x1, y1, x2, y2 }); }

int strokes(const GrGlyph *g)       // segments a glyph draws: vertices less pen lifts
{
    int n = 0;
    bool down = false;
    for (int i = 0; i < g->nvert; i++) {
        if (g->v[i * 2] == -128) { down = false; continue; }
        if (down) n++;
        down = true;
    }
    return n;
}

// Read off the font's lines: "  501  9I[RFJ[ RRFZ[ RMTWT" is 'A', and so on.
struct GlyphCase { char ch; int left, right, nvert, strokes; };
const GlyphCase glyph_cases[] = {
    { ' ', -8, 8, 0, 0 },       //   699  1JZ
    { 'A', -9, 9, 8, 3 },       //   501  9I[RFJ[ RRFZ[ RMTWT
    { '1', -10, 10, 4, 3 },     //   701  5H\NJPISFS[
    { '.', -5, 5, 5, 4 },       //   710  6MWRYQZR[SZRY
    { '/', -11, 11, 2, 1 },     //   720  3G][BIb
    { 'M', -12, 12, 11, 4 },    //   513 12F^JFJ[ RJFR[ RZFR[ RZFZ[
};

TEST(GraphicsFont, GlyphsAsTheFontTextGivesThem)
{
    for (const GlyphCase &c : glyph_cases) {
        SCOPED_TRACE(c.ch);
        const GrGlyph *g = gr_font_glyph((unsigned char)c.ch);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->left, c.left);
        EXPECT_EQ(g->right, c.right);
        EXPECT_EQ(g->nvert, c.nvert);
        EXPECT_EQ(strokes(g), c.strokes);
    }
    // The last glyph of the text is the 96th, DEL; nothing lies beyond.
    EXPECT_NE(gr_font_glyph(127), nullptr);
    EXPECT_EQ(gr_font_glyph(128), nullptr);
    EXPECT_EQ(gr_font_glyph(31), nullptr);
}

TEST(GraphicsFont, ExtentAtTheLabelsSize)
{
    int w, h;
    gr_font_extent("100.0", 5, &w, &h);     // 4 x 20 + 10 units at 8/21 px a unit
    EXPECT_EQ(w, 34);
    EXPECT_EQ(h, 8);
    gr_font_extent("MMOL/L", 5, &w, &h);    // 24 + 24 + 22 + 17 + 22 + 17 units
    EXPECT_EQ(w, 48);                        // centred on x 25 it stays inside the graph
    gr_font_extent("", 5, &w, &h);
    EXPECT_EQ(w, 0);
    gr_font_extent("A", 10, &w, &h);        // twice the size, twice the pixels
    EXPECT_EQ(w, 14);
    EXPECT_EQ(h, 16);
    // A byte the font has no glyph for takes a blank's room.
    int wb;
    gr_font_extent("A A", 5, &w, &h);
    gr_font_extent("A\xB0" "A", 5, &wb, &h);
    EXPECT_EQ(wb, w);
}

// A name's letters with marks (code page 437) are drawn as their base letters, stroke
// for stroke; signs without a letter stay blank.
TEST(GraphicsFont, LettersWithMarksDrawnAsTheirBaseLetters)
{
    const struct { const char *marked, *base; } cases[] = {
        { "\x8E" "ND\x82", "ANDe" },         // Äné ... as A N D e
        { "M\x81LLER", "MuLLER" },             // ü as u
        { "\x90LISE \x99ZT\xA4", "ELISE OZTn" },
        { "STRA\xE1" "E", "STRAsE" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        segs.clear();
        gr_font_draw(c.marked, 0, 0, 5, record);
        auto marked = segs;
        segs.clear();
        gr_font_draw(c.base, 0, 0, 5, record);
        EXPECT_FALSE(marked.empty());
        EXPECT_EQ(marked, segs);
        int wm, wb, h;
        gr_font_extent(c.marked, 5, &wm, &h);
        gr_font_extent(c.base, 5, &wb, &h);
        EXPECT_EQ(wm, wb);
    }
    segs.clear();
    gr_font_draw("\x9C\xB0", 0, 0, 5, record);   // a pound sign, a shade: nothing drawn
    EXPECT_TRUE(segs.empty());
}

TEST(GraphicsFont, DrawsEveryStrokeFromTheBoxCorner)
{
    segs.clear();
    gr_font_draw("A", 10, 20, 5, record);
    // Apex 9 units right of the left edge, capitals 21 units high, the bar at 14.
    std::vector<std::array<int, 4>> want = {
        { 13, 20, 10, 28 }, { 13, 20, 16, 28 }, { 12, 25, 15, 25 },
    };
    EXPECT_EQ(segs, want);

    // The second glyph starts one advance (18 units, 7 px) further on.
    segs.clear();
    gr_font_draw("AA", 10, 20, 5, record);
    ASSERT_EQ(segs.size(), 6u);
    EXPECT_EQ(segs[3][0], 13 + 7);

    // A blank draws nothing but moves the pen.
    segs.clear();
    gr_font_draw(" /", 0, 0, 5, record);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0][0], 6 + 8);           // 16 units of blank, then 20 to the top end
}

TEST(GraphicsFont, CapitalsStayInTheirBox)
{
    const char *text = "NAME: DATA FILE MGDL";
    int w, h;
    gr_font_extent(text, 5, &w, &h);
    segs.clear();
    gr_font_draw(text, 0, 0, 5, record);
    ASSERT_GT(segs.size(), 40u);
    for (auto &s : segs) {
        EXPECT_GE(std::min(s[0], s[2]), 0);
        EXPECT_LE(std::max(s[0], s[2]), w);
        EXPECT_GE(std::min(s[1], s[3]), 0);
        EXPECT_LE(std::max(s[1], s[3]), h);
    }
}

}   // namespace
