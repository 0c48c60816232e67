// The graph as the plot draws it through the recording test adapter: the worked
// example of a 640 x 480 mode operation by operation, the tick rules, value labels in
// both units, limits out of the scale, a single reading, the title, the failure boxes
// and what a failure leaves for the next attempt.
#include "plot_fixture.h"

#include "platform/kit/kit.h"

using namespace plot_test;

namespace {

// 13 readings, oldest first; their y on the scale 50 to 350 of a 640 x 480 mode.
const std::vector<std::string> THIRTEEN = {
    "120 ", "400 ", " 50 ", "350 ", "200 ", "100 ", "250 ",
    "300 ", "  0 ", "120 ", " 50 ", "350 ", "200 ",
};
const int THIRTEEN_Y[] = { 340, 23, 437, 23, 230, 368, 161, 92, 437, 340, 437, 23, 230 };
// x of the points: steps of the single-precision 46.333332 from 63, truncated.
const int THIRTEEN_X[] = { 63, 109, 155, 201, 248, 294, 340, 387, 433, 479, 526, 572, 618 };

// Runs one graph of the table: default dates, the scale typed, a key on the graph.
void plot_once(const char *min, const char *max)
{
    keep_dates();
    type_scale(min, max);
    hl_key(HK_ENTER);                          // the key that ends the graph
    leave_plot();
    plot_data();
}

// The labels of the date ticks (drawn at y 455 on a 640 x 480 mode), in drawing order.
std::vector<std::string> date_labels(void) { return texts_at_y(455); }
// The value labels (drawn at x 31 on a 640 x 480 mode), in drawing order.
std::vector<std::string> value_labels(void) { return texts_at_x(31); }

std::string label(int day)
{
    char b[16];
    snprintf(b, sizeof b, "05/%02d", day);
    return b;
}

} // namespace

TEST_F(PlotTest, WorkedExampleOperationByOperation)
{
    set_table(days(THIRTEEN));
    plot_once("050", "350");

    std::vector<std::string> want = {
        "INIT 20 640 480",
        "LINE 63 437 619 437",                 // horizontal axis
        "LINE 63 23 63 437",                   // vertical axis
        "POLY 13",
        "STYLE 2 0 5",
        "JUSTIFY 1 1",
    };
    const int tick_x[] = { 63, 155, 248, 340, 433, 526, 618 };
    const int tick_y[] = { 437, 368, 299, 230, 161, 92, 23 };
    for (int i = 0; i < 7; i++) {
        char b[64];
        snprintf(b, sizeof b, "LINE %d 437 %d 441", tick_x[i], tick_x[i]);
        want.push_back(b);
        snprintf(b, sizeof b, "MOVETO %d 455", tick_x[i]);
        want.push_back(b);
        snprintf(b, sizeof b, "TEXT %d 455 %s", tick_x[i], label(1 + 2 * i).c_str());
        want.push_back(b);
        snprintf(b, sizeof b, "LINE 63 %d 56 %d", tick_y[i], tick_y[i]);
        want.push_back(b);
        snprintf(b, sizeof b, "MOVETO 31 %d", tick_y[i]);
        want.push_back(b);
        snprintf(b, sizeof b, "TEXT 31 %d %d", tick_y[i], 50 + 50 * i);
        want.push_back(b);
    }
    for (const char *t : { "MOVETO 95 9", "TEXT 95 9 Name:",
                           "MOVETO 223 9", "TEXT 223 9 JANE DOE                 ",
                           "MOVETO 415 9", "TEXT 415 9 Data File:",
                           "MOVETO 511 9", "TEXT 511 9 Download Data",
                           "MOVETO 25 9", "TEXT 25 9 MG/DL", "CLOSE" })
        want.push_back(t);
    EXPECT_EQ(ops_text(), want);

    auto pts = poly_points();
    ASSERT_EQ(pts.size(), 13u);
    for (int i = 0; i < 13; i++) {
        EXPECT_EQ(pts[i].first, THIRTEEN_X[i]) << "point " << i;
        EXPECT_EQ(pts[i].second, THIRTEEN_Y[i]) << "point " << i;
    }
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(PlotTest, AxesAndPolylineInThePixels)
{
    set_table(days(THIRTEEN));
    plot_once("050", "350");

    int w, h;
    graphics_pixels(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int x = 63; x <= 619; x++)
        ASSERT_TRUE(ink(x, 437)) << "x axis at x " << x;
    for (int y = 23; y <= 437; y++)
        ASSERT_TRUE(ink(63, y)) << "y axis at y " << y;
    EXPECT_FALSE(ink(620, 437));               // the axis ends at x_max
    EXPECT_FALSE(ink(63, 22));                 // and the plot area at y_top
    EXPECT_FALSE(ink(64, 436));                // nothing just inside the corner
    // Tick ends and the polyline's points (both ends of each segment are drawn).
    EXPECT_TRUE(ink(618, 441));
    EXPECT_TRUE(ink(56, 23));
    for (int i = 0; i < 13; i++)
        EXPECT_TRUE(ink(THIRTEEN_X[i], THIRTEEN_Y[i])) << "point " << i;
    // Between point 0 (63, 340) and point 1 (109, 23) the line passes x 86 near y 181.
    int hits = 0;
    for (int y = 170; y <= 195; y++)
        hits += ink(86, y);
    EXPECT_GT(hits, 0);
}

TEST_F(PlotTest, DateTicksFollowTheSinglePrecisionSteps)
{
    struct Case {
        int n;
        std::vector<int> ticks;                // point index of each date tick drawn
    } cases[] = {
        { 8, { 0, 1, 2, 3, 4, 5, 6 } },        // the last point has no label
        { 6, { 0, 0, 1, 2, 3, 4, 4 } },        // 0 and 4 twice, the last point none
        { 7, { 0, 1, 2, 3, 4, 5, 6 } },
        { 13, { 0, 2, 4, 6, 8, 10, 12 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points");
        headless_start();
        graphics_test(true, 640, 480);
        set_table(days(std::vector<std::string>(THIRTEEN.begin(), THIRTEEN.begin() + c.n)));
        plot_once("050", "350");

        std::vector<std::string> want;
        for (int t : c.ticks)
            want.push_back(label(t + 1));
        EXPECT_EQ(date_labels(), want);

        // Every tick stands on its point: its line at the point's x.
        auto pts = poly_points();
        ASSERT_EQ((int)pts.size(), c.n);
        const GrOp *ops;
        int nops = graphics_ops(&ops);
        size_t k = 0;
        for (int i = 0; i < nops; i++)
            if (ops[i].kind == GrOp::LINE && ops[i].b == 437 && ops[i].d == 441) {
                ASSERT_LT(k, c.ticks.size());
                EXPECT_EQ(ops[i].a, pts[c.ticks[k]].first) << "tick " << k;
                k++;
            }
        EXPECT_EQ(k, c.ticks.size());
    }
}

TEST_F(PlotTest, ValueLabelsInBothUnits)
{
    struct Case {
        char units;
        const char *min, *max;
        std::vector<std::string> labels;
    } cases[] = {
        // Seven units: the top label is not the maximum.
        { 'G', "100", "107", { "100", "101", "102", "103", "104", "105", "106" } },
        { 'M', "050", "125", { "5.0", "6.2", "7.5", "8.7", "10.0", "11.2", "12.5" } },
        // Equal limits widen by one unit each side.
        { 'G', "100", "100", { "99", "99", "99", "100", "100", "100", "101" } },
        // Both blank: -1 to 1; in mmol/L with the point before the last digit.
        { 'G', "   ", "   ", { "-1", "-1", "-1", "0", "0", "0", "1" } },
        { 'M', "   ", "   ", { "-.1", "-.1", "-.1", ".0", ".0", ".0", ".1" } },
        // Reversed limits are swapped; 99.9 widened gives the widest label.
        { 'G', "300", "060", { "60", "100", "140", "180", "220", "260", "300" } },
        { 'M', "999", "999", { "99.8", "99.8", "99.8", "99.9", "99.9", "99.9", "100.0" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.min << " to " << c.max);
        headless_start();
        graphics_test(true, 640, 480);
        set_header(c.units);
        set_table(days({ c.units == 'M' ? " 5.5 " : "120 ", c.units == 'M' ? "12.3 " : "130 " }));
        plot_once(c.min, c.max);
        EXPECT_EQ(value_labels(), c.labels);
        EXPECT_EQ(texts_at_x(25), std::vector<std::string>{ c.units == 'M' ? "MMOL/L" : "MG/DL" });
    }
}

TEST_F(PlotTest, ValuesOutsideTheScaleStandOnTheEdges)
{
    set_table(days({ " 20 ", "120 ", "390 " }));
    plot_once("050", "350");
    auto pts = poly_points();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].second, 437);             // below: on the x axis
    EXPECT_EQ(pts[1].second, 340);
    EXPECT_EQ(pts[2].second, 23);              // above: on the top line
    EXPECT_EQ(value_labels().back(), "350");   // the ticks do not change
}

TEST_F(PlotTest, ASingleReadingIsAFlatLineLabelledAtBothEnds)
{
    set_table(days({ "120 " }));
    std::string count_after;
    keep_dates();
    type_scale("050", "350");
    hl_key(HK_ENTER);
    hl_on_wait([&] { count_after = plot_cells(11, 8, 34); });
    leave_plot();
    plot_data();

    auto pts = poly_points();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], std::make_pair(63, 340));
    EXPECT_EQ(pts[1], std::make_pair(619, 340));   // two points: the second at x_max
    auto dl = date_labels();
    ASSERT_FALSE(dl.empty());
    EXPECT_EQ(dl.front(), "05/01");
    EXPECT_EQ(dl.back(), "05/01");
    EXPECT_EQ(texts_at_y(455).size(), dl.size());
    bool right_end = false;
    for (const std::string &t : ops_text())
        right_end |= t == "TEXT 619 455 05/01";
    EXPECT_TRUE(right_end);
    // The scale form still counts the one reading selected.
    EXPECT_EQ(count_after, "1  values selected for plotting   ");
}

TEST_F(PlotTest, TitleNamesTheDataFileOnceSaved)
{
    set_table(days({ "120 ", "130 " }));
    buff_status = BUFF_SAVED;
    memcpy(file_name, "DIARY   .DAT", 13);
    plot_once("050", "350");
    EXPECT_EQ(texts_at_y(9), (std::vector<std::string>{
                                 "Name:", "JANE DOE                 ", "Data File:",
                                 "DIARY   .DAT", "MG/DL" }));
}

TEST_F(PlotTest, ReadingsAboveTheRangeStandAtTheTop)
{
    struct Case {
        char units;
        std::vector<std::string> values;       // oldest first
        const char *min, *max;                 // the scale form's defaults
        int hi_y;                              // y of the HI point on those defaults
    } cases[] = {
        { 'G', { "120 ", "HI  ", "200 " }, "120", "200", 23 },
        { 'M', { " 5.5 ", "HI   ", "12.3 " }, " 55", "123", 23 },
        // Only HI readings: the scale is their value (widened), the line in the middle.
        { 'G', { "HI  ", "HI  " }, "600", "600", 230 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.min);
        headless_start();
        graphics_test(true, 640, 480);
        set_header(c.units);
        set_table(days(c.values));
        std::string min, max;
        keep_dates();
        hl_on_wait([&] {
            min = plot_cells(6, 31, c.units == 'M' ? 4 : 3);
            max = plot_cells(8, 31, c.units == 'M' ? 4 : 3);
        });
        keep_scale();
        hl_key(HK_ENTER);
        leave_plot();
        plot_data();

        auto pts = poly_points();
        ASSERT_EQ(pts.size(), c.values.size());
        int hi = c.values[0][0] == 'H' ? 0 : 1;
        EXPECT_EQ(pts[hi].second, c.hi_y);
        std::string want_min = c.min, want_max = c.max;
        if (c.units == 'M') {                  // the field shows the point
            want_min.insert(2, ".");
            want_max.insert(2, ".");
        }
        EXPECT_EQ(min, want_min);
        EXPECT_EQ(max, want_max);
    }
}

TEST_F(PlotTest, FailureBoxesAndTheSizeTest)
{
    struct Case {
        int w, h, fail;
        const char *row1, *row2;               // nullptr row1: the graph is drawn
        const char *row3;                      // the free row: what to do about it
    } cases[] = {
        { 640, 480, grNotDetected, "Error - No graphics adapter detected", "",
          "Set GLYMARK_GRAPHICS to x11 or png:FILE" },
        { 640, 480, grNoLoadMem, "Error - Not enough memory to load", "graphics driver", "" },
        { 640, 200, 0, "Error - Adapter cannot switch to", "high resolution mode", "" },
        { 639, 480, 0, "Error - Adapter cannot switch to", "high resolution mode", "" },
        { 640, 480, grError, "Error - Unable to switch to", "graphics mode", "" },
        { 640, 480, CGA, "Error - Cannot plot using Color", "Graphics Adapter", "" },
        { 720, 348, 0, nullptr, nullptr, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " fail " << c.fail);
        headless_start();
        graphics_test(true, c.w, c.h, c.fail);
        set_table(days({ "120 ", "130 ", "140 " }));
        std::string row1, row2, row3, row5, scale_before, scale_after;
        unsigned char attr = 0;
        int bells = -1;
        keep_dates();
        hl_on_wait([&] { scale_before = hl_window_text(); });
        keep_scale();
        hl_on_wait([&] {
            // The box: screen rows 8-17, columns 15-65.
            attr = hl_attr(9, 16);
            row1 = hl_window_row(1);
            row2 = hl_window_row(2);
            row3 = hl_window_row(3);
            row5 = hl_window_row(5);
            bells = hl_bells();
        });
        hl_key(HK_ENTER);
        hl_on_wait([&] { scale_after = hl_window_text(); });
        leave_plot();
        plot_data();

        auto trimmed = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        if (!c.row1) {
            EXPECT_EQ(bells, 0);
            EXPECT_EQ(poly_points().size(), 3u);
            EXPECT_EQ(ops_text().front(), "INIT 20 720 348");
            EXPECT_EQ(texts_at_y(6).front(), "Name:");   // 3.47 * 2, truncated
        } else {
            EXPECT_EQ(attr, 0x4F);
            EXPECT_EQ(trimmed(row1), c.row1);
            EXPECT_EQ(trimmed(row2), c.row2);
            EXPECT_EQ(trimmed(row3), c.row3);
            EXPECT_EQ(trimmed(row5), "Press any key to continue");
            EXPECT_EQ(bells, 1);
            auto ops = ops_text();
            EXPECT_TRUE(poly_points().empty());
            EXPECT_EQ(ops.back(), "CLOSE");    // graphics left before the box
        }
        // Back on the scale form, the text screen as it was.
        EXPECT_EQ(scale_after, scale_before);
        EXPECT_EQ(hl_auto_escapes(), 0);
    }
}

// The graph was shown, but its picture could not be kept (a PNG file on a full disk):
// once the text screen is back, a red box says so; then the scale form comes again.
TEST_F(PlotTest, APictureNotKeptIsToldAfterTheGraph)
{
    set_table(days({ "120 ", "130 " }));
    graphics_test_show_fails(true);
    std::string row1, row2, scale_before, scale_after;
    unsigned char attr = 0;
    keep_dates();
    hl_on_wait([&] { scale_before = hl_window_text(); });
    keep_scale();
    hl_key(HK_ENTER);                          // the key on the graph
    hl_on_wait([&] {
        attr = hl_attr(9, 16);
        row1 = hl_window_row(1);
        row2 = hl_window_row(2);
    });
    hl_key(HK_ENTER);                          // the key on the box
    hl_on_wait([&] { scale_after = hl_window_text(); });
    leave_plot();
    plot_data();
    EXPECT_EQ(poly_points().size(), 2u);       // the graph itself was drawn
    EXPECT_EQ(attr, 0x4F);
    EXPECT_NE(row1.find("Error - Unable to write the"), std::string::npos) << row1;
    EXPECT_NE(row2.find("graph to its file"), std::string::npos) << row2;
    EXPECT_EQ(hl_bells(), 1);
    EXPECT_EQ(scale_after, scale_before);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(PlotTest, AfterAFailureTheNextAttemptDetectsAgain)
{
    graphics_test(true, 640, 480, grNotDetected);
    set_table(days({ "120 ", "130 " }));
    keep_dates();
    keep_scale();
    // On the failure box an adapter appears; the next attempt must find it.
    hl_on_wait([] { graphics_test(true, 800, 600); });
    hl_key(HK_ENTER);
    keep_scale();
    hl_key(HK_ENTER);
    leave_plot();
    plot_data();
    EXPECT_EQ(ops_text().front(), "INIT 20 800 600");
    EXPECT_EQ(poly_points().size(), 2u);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(PlotTest, NoCopyOfTheTextScreenMeansNoGraphics)
{
    set_table(days({ "120 ", "130 " }));
    std::vector<unsigned char *> held;
    for (unsigned char *b; (b = ssave()) != nullptr;)
        held.push_back(b);
    std::string row1, row2;
    keep_dates();
    keep_scale();
    hl_on_wait([&] {
        row1 = hl_window_row(1);
        row2 = hl_window_row(2);
    });
    hl_key(HK_ENTER);
    leave_plot();
    graphics_test(true, 640, 480);             // forget what was recorded
    plot_data();
    for (unsigned char *b : held)
        srestore(b);

    EXPECT_NE(row1.find("Error - Unable to switch to"), std::string::npos);
    EXPECT_NE(row2.find("graphics mode"), std::string::npos);
    EXPECT_TRUE(ops_text().empty());           // initgraph was never called
    EXPECT_EQ(hl_bells(), 1);
}
