// The graphics drawing core on the test adapter: lines exactly between their end
// points and clipped without changing their pixels, open polylines, text placed by its
// justification, initgraph's modes and failure codes, and what closegraph keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "graphics_record.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/display.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels inked(void)
{
    int w, h;
    const unsigned char *p = graphics_pixels(&w, &h);
    Pixels s;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (p[y * w + x])
                s.insert({ x, y });
    return s;
}

class GraphicsCore : public ::testing::Test {
protected:
    void open(int w, int h, int fail = 0)
    {
        graphics_test(true, w, h, fail);
        driver = 0;
        initgraph(&driver, &mode, "");
    }
    void TearDown() override
    {
        closegraph();
        graphics_test(false);
    }
    int driver = 0, mode = 0;
};

} // namespace

TEST_F(GraphicsCore, LinesSetExactlyTheirBresenhamPixels)
{
    struct Case {
        int x1, y1, x2, y2;
        Pixels want;
    } cases[] = {
        { 0, 0, 5, 2, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 5, 2 } } },
        { 5, 2, 0, 0, { { 5, 2 }, { 4, 2 }, { 3, 1 }, { 2, 1 }, { 1, 0 }, { 0, 0 } } },
        { 1, 1, 2, 5, { { 1, 1 }, { 1, 2 }, { 2, 3 }, { 2, 4 }, { 2, 5 } } },
        { 3, 3, 3, 3, { { 3, 3 } } },
        { 0, 4, 3, 1, { { 0, 4 }, { 1, 3 }, { 2, 2 }, { 3, 1 } } },
        { 2, 6, 6, 6, { { 2, 6 }, { 3, 6 }, { 4, 6 }, { 5, 6 }, { 6, 6 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        open(16, 16);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(inked(), c.want);
    }
}

TEST_F(GraphicsCore, LongLinesAreConnectedAndEndOnTheirEndPoints)
{
    const int ends[][4] = { { 63, 437, 619, 437 }, { 63, 23, 63, 437 }, { 618, 23, 63, 340 },
                            { 10, 470, 30, 5 }, { 600, 100, 17, 101 } };
    for (const auto &e : ends) {
        SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " to " << e[2] << "," << e[3]);
        open(640, 480);
        line(e[0], e[1], e[2], e[3]);
        Pixels p = inked();
        EXPECT_TRUE(p.count({ e[0], e[1] }));
        EXPECT_TRUE(p.count({ e[2], e[3] }));
        int major = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]));
        EXPECT_EQ((int)p.size(), major + 1);       // one pixel per step of the major axis
        for (auto [x, y] : p) {                    // each has a neighbour, but the ends
            if ((x == e[0] && y == e[1]) || (x == e[2] && y == e[3]))
                continue;
            int n = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    n += (dx || dy) && p.count({ x + dx, y + dy });
            EXPECT_GE(n, 2) << x << "," << y;
        }
    }
}

TEST_F(GraphicsCore, ClippingKeepsThePixelsOfTheUnclippedLine)
{
    const int lines[][4] = { { -30, -7, 90, 40 }, { 70, -20, -5, 50 }, { -100, 3, 200, 3 },
                             { 10, -50, 12, 90 } };
    for (const auto &l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]);
        // The same line 200 pixels further in, on a buffer large enough to hold it.
        open(500, 500);
        line(l[0] + 200, l[1] + 200, l[2] + 200, l[3] + 200);
        Pixels whole;
        for (auto [x, y] : inked())
            if (x >= 200 && x < 264 && y >= 200 && y < 232)
                whole.insert({ x - 200, y - 200 });

        open(64, 32);
        line(l[0], l[1], l[2], l[3]);
        EXPECT_EQ(inked(), whole);
        EXPECT_FALSE(whole.empty());
    }
    // Far outside the buffer: nothing drawn, nothing walked pixel by pixel.
    open(64, 32);
    line(-2000000000, -5, 2000000000, -5);
    line(-2000000000, 40, 2000000000, 40);
    EXPECT_TRUE(inked().empty());
    line(-2000000000, 5, 2000000000, 5);
    EXPECT_EQ(inked().size(), 64u);
}

TEST_F(GraphicsCore, DrawpolyIsOpenAndRecordsItsPoints)
{
    open(64, 64);
    const int tri[] = { 10, 10, 50, 10, 30, 40 };
    drawpoly(3, tri);
    Pixels p = inked();
    EXPECT_TRUE(p.count({ 30, 10 }));              // first segment
    EXPECT_TRUE(p.count({ 40, 25 }));              // second segment
    EXPECT_FALSE(p.count({ 20, 25 }));             // no closing segment back to the start
    EXPECT_EQ(graphics_ops(nullptr), 2);           // the INIT and the polyline
    ASSERT_NE(graphics_last_op(GrOp::INIT), nullptr);
    const GrOp *poly = graphics_last_op(GrOp::POLY);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->b, 3);
    EXPECT_EQ(std::vector<int>(graphics_points() + 2 * poly->a,
                               graphics_points() + 2 * poly->a + 6),
              std::vector<int>(tri, tri + 6));

    open(64, 64);
    const int one[] = { 7, 8 };
    drawpoly(1, one);
    EXPECT_EQ(inked(), (Pixels{ { 7, 8 } }));
}

TEST_F(GraphicsCore, TextStandsWhereItsJustificationPutsIt)
{
    struct Case {
        int horiz, vert;
        int fx, fy;                                // where the box's top left should be,
    } cases[] = {                                  // in units of its width w and height h:
        { 1, 1, -1, -1 },                          // -1: centred (x - w/2)
        { 0, 2, 0, 0 },                            // 0: from the position
        { 2, 0, -2, -2 },                          // -2: ending at it (x - w)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "justify " << c.horiz << "," << c.vert);
        open(320, 200);
        settextstyle(2, 0, 5);
        settextjustify(c.horiz, c.vert);
        moveto(160, 100);
        outtext("100.0");
        int w, h;
        gr_font_extent("100.0", 5, &w, &h);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        int x0 = 160 + (c.fx == -1 ? -w / 2 : c.fx == -2 ? -w : 0);
        int y0 = 100 + (c.fy == -1 ? -h / 2 : c.fy == -2 ? -h : 0);
        Pixels p = inked();
        ASSERT_FALSE(p.empty());
        for (auto [x, y] : p) {                    // inside its box (one pixel of slack)
            EXPECT_GE(x, x0 - 1);
            EXPECT_LE(x, x0 + w + 1);
            EXPECT_GE(y, y0 - 1);
            EXPECT_LE(y, y0 + h + 1);
        }
        EXPECT_EQ(graphics_ops(nullptr), 5);       // INIT, STYLE, JUSTIFY, MOVETO, TEXT
        const GrOp *text = graphics_last_op(GrOp::TEXT);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->text, "100.0");
        EXPECT_EQ(text->a, 160);
        EXPECT_EQ(text->b, 100);
    }
}

TEST_F(GraphicsCore, InitgraphModesAndFailureCodes)
{
    struct Case {
        int w, h, fail, in_driver;
        int want_driver;
    } cases[] = {
        { 640, 480, 0, 0, 20 },
        { 720, 348, 0, 0, 20 },
        { 640, 480, grNotDetected, 0, grNotDetected },
        { 640, 480, grNoLoadMem, 0, grNoLoadMem },
        { 5000, 480, 0, 0, grNoLoadMem },          // more than the buffer holds
        { 640, 480, 0, grNotDetected, grError },   // a failure code is no driver
        { 640, 480, 0, 20, 20 },                   // the adapter found before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " fail " << c.fail
                                        << " driver " << c.in_driver);
        graphics_test(true, c.w, c.h, c.fail);
        int d = c.in_driver, m = -1;
        initgraph(&d, &m, "never read");
        EXPECT_EQ(d, c.want_driver);
        EXPECT_EQ(graphics_ops(nullptr), 1);
        const GrOp *init = graphics_last_op(GrOp::INIT);
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init->a, c.want_driver);
        if (d > 0) {
            EXPECT_EQ(getmaxx(), c.w - 1);
            EXPECT_EQ(getmaxy(), c.h - 1);
        }
        closegraph();
    }
    EXPECT_EQ(registerfarbgidriver(1), 0);
    EXPECT_EQ(registerfarbgifont(2), 0);
}

TEST_F(GraphicsCore, ClosegraphKeepsTheLastGraphAndInitgraphClearsIt)
{
    open(64, 64);
    line(0, 0, 63, 63);
    closegraph();
    EXPECT_EQ(inked().size(), 64u);
    line(0, 63, 63, 0);                            // not in graphics: nothing drawn
    EXPECT_EQ(inked().size(), 64u);
    const GrOp *ops;
    int n = graphics_ops(&ops);
    ASSERT_GE(n, 2);                               // the CLOSE, then the line after it
    EXPECT_EQ(ops[n - 1].kind, GrOp::LINE);
    EXPECT_EQ(graphics_last_op(GrOp::CLOSE), &ops[n - 2]);
    open(64, 64);
    EXPECT_TRUE(inked().empty());
    EXPECT_EQ(graphics_ops(nullptr), 1);           // only the new INIT
    EXPECT_EQ(graphics_last_op(GrOp::CLOSE), nullptr);
}

// More operations than the recording adapter has room for end the run with a message,
// rather than silently dropping what a test then misses.
void lines_without_end()
{
    graphics_test(true, 64, 64);
    int d = 0, m = 0;
    initgraph(&d, &m, "");
    for (int i = 0; i < 100000; i++) line(0, 0, 1, 1);
}

void polylines_without_end()
{
    graphics_test(true, 64, 64);
    int d = 0, m = 0;
    initgraph(&d, &m, "");
    const int pts[] = { 1, 1, 2, 2, 3, 3, 4, 4 };
    for (int i = 0; i < 100000; i++) drawpoly(4, pts);
}

TEST(GraphicsRecordDeathTest, RunningOutOfRoomFailsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(lines_without_end(), "more than [0-9]+ operations");
    EXPECT_DEATH(polylines_without_end(), "more than [0-9]+ polyline points");
}
