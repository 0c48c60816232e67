// The plot's set-up: the date form and its defaults, the keys and the selection walk,
// the scale form and its count line, the no-data box and the cycle of forms, and the
// Plot choice of the data menu.
#include "plot_fixture.h"

#include "platform/kit/kit.h"
#include "present/present.h"

using namespace plot_test;

namespace {

// Strips blanks at both ends. For an all-blank string the first erase takes the whole size and
// leaves it empty.
std::string trim(std::string s)
{
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size()
                                                              : s.find_first_not_of(' '));
    // On an empty string the search gives npos, and npos + 1 wraps to 0, so the erase starts at a
    // valid position.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The selection of a table for two typed fields, through the keys.
PlotSel select_range(const char *start_save, const char *end_save)
{
    // Six date digits and the terminator. plot_keys fills both from the typed fields, and
    // plot_select compares the readings with them, so the two calls must run in this order.
    char start_date[7], end_date[7];
    plot_keys(start_save, end_save, start_date, end_date);
    PlotSel sel;
    plot_select(start_date, end_date, &sel);
    return sel;
}

// Column 1 of each plot_save row is the value as an integer: mg/dL as it stands, mmol/L in tenths.
std::vector<int> values(const PlotSel &s)
{
    std::vector<int> v;
    for (int i = 0; i < s.plot_recs; i++)
        v.push_back(s.plot_save[i][1]);
    return v;
}

// The label texts are not in the PlotSel: they lie in the global dump_buff, PLOT_LABEL characters
// each with no terminator relied on. Read them before another selection fills the buffer again.
std::vector<std::string> labels(const PlotSel &s)
{
    std::vector<std::string> v;
    for (int i = 0; i < s.plot_recs; i++)
        v.push_back(std::string((const char *)dump_buff + PLOT_LABEL * i, PLOT_LABEL));
    return v;
}

} // namespace

// The script comes first and plot_data last: each hl_on_wait callback runs when the program next
// waits at that place in the queued keys. The callback therefore copies the screen into locals,
// and the checks follow once the call has returned.
TEST_F(PlotTest, DateFormWithTheTablesRangeAsDefaults)
{
    set_table(days({ "120 ", "130 ", "140 " }));
    std::vector<std::string> rows;
    unsigned char frame = 0, corner = 0, text = 0, field = 0;
    CursorShape cur{};
    hl_on_wait([&] {
        corner = vram[3][15].ch;
        // Rows 3-21 and columns 15-65 less the frame leave 17 rows of 49 cells, which is what this
        // loop copies.
        for (int r = 0; r <= 16; r++)
            rows.push_back(plot_cells(r, 0, 49));
        frame = hl_attr(3, 15);
        // The prompt starts at inside column 13 and is 15 characters long with its blank, so the
        // date field starts at 28. The two cells sampled here show the form's colour and the
        // field's own.
        text = plot_attr(6, 13);
        field = plot_attr(6, 28);
        cur = hl_cursor();
    });
    hl_key(HK_ESC);
    plot_data();

    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(corner, 0xDA);                   // the window: rows 3-21, columns 15-65
    EXPECT_EQ(frame, 0x5F);
    EXPECT_EQ(trim(rows[1]), "Enter starting and ending");
    EXPECT_EQ(rows[1].find("Enter"), (size_t)(49 / 2 - 25 / 2));   // centred
    EXPECT_EQ(trim(rows[2]), "dates of data to plot");
    EXPECT_EQ(trim(rows[3]), "as MONTH/DAY/YEAR");
    // 23 characters are the 15 of the prompt and the 8 of a date with its slashes. The defaults
    // are the dates of the oldest and the newest reading.
    EXPECT_EQ(rows[6].substr(13, 23), "Starting Date: 05/01/93");
    EXPECT_EQ(rows[8].substr(13, 23), "  Ending Date: 05/03/93");
    EXPECT_EQ(trim(rows[14]), "Press any key to continue,");
    EXPECT_EQ(trim(rows[15]), "or Escape to return");
    EXPECT_EQ(text, 0x5F);
    EXPECT_EQ(field, 0x0F);
    EXPECT_EQ(cur.start, 12);
    EXPECT_EQ(cur.end, 13);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// Covers the day-first flag in the form's prompt, in its default dates and in the selection made
// from typed fields.
TEST_F(PlotTest, DayFirstDatesPromptAndSelect)
{
    set_header('G', true);
    set_table({ PRec{ "20/05/93", "140 " }, PRec{ "19/05/93", "130 " },
                PRec{ "18/04/93", "120 " } });
    std::string prompt, start;
    hl_on_wait([&] {
        prompt = trim(plot_cells(3, 0, 49));
        start = plot_cells(6, 28, 8);
    });
    hl_key(HK_ESC);
    plot_data();
    EXPECT_EQ(prompt, "as DAY/MONTH/YEAR");
    EXPECT_EQ(start, "18/04/93");

    // 19 May to 31 May, typed day first: the keys put the month before the day.
    PlotSel s = select_range("190593", "310593");
    // The reading of 18 April lies before the range and is left out. The keys are month first, but
    // the labels keep the day-first order of the stored date.
    EXPECT_EQ(values(s), (std::vector<int>{ 130, 140 }));
    EXPECT_EQ(labels(s), (std::vector<std::string>{ "19/05", "20/05" }));
}

// Runs the selection without any form. The walk goes from the oldest reading to the newest:
// readings outside the range are passed over until one is inside, and after that the first one
// outside ends the run. With 05/01, 05/02, 04/20, 05/03 stored in that order, 05/03 is lost
// although it is in the range.
TEST_F(PlotTest, SelectionWalk)
{
    const std::string CHK = "CHK    ", CON = "CON    ", INV = "    INV";
    struct Case {
        const char *what;
        std::vector<PRec> table;               // newest first
        const char *start, *end;               // the fields as typed
        std::vector<int> values;               // selected, oldest first
        const char *min, *max;                 // the scale form's defaults
    } cases[] = {
        { "the whole table by its own range",
          { { "05/03/93", " 95 " }, { "05/02/93", "130 " }, { "05/01/93", "120 " } },
          "050193", "050393", { 120, 130, 95 }, " 95", "130" },
        { "start after end is swapped",
          { { "05/03/93", " 95 " }, { "05/02/93", "130 " }, { "05/01/93", "120 " } },
          "050393", "050293", { 130, 95 }, " 95", "130" },
        { "marked readings are skipped and the run goes on",
          { { "05/05/93", "140 " }, { "05/04/93", "400 ", CON }, { "05/03/93", " 10 ", INV },
            { "05/02/93", "300 ", CHK }, { "05/01/93", "120 " } },
          "050193", "053193", { 120, 140 }, "120", "140" },
        { "the run ends at the first reading out of the range",
          { { "05/03/93", "150 " }, { "04/20/93", "110 " }, { "05/02/93", "130 " },
            { "05/01/93", "120 " } },
          "050193", "053193", { 120, 130 }, "120", "130" },
        { "readings before the range do not end it",
          { { "05/02/93", "130 " }, { "05/01/93", "120 " }, { "04/01/93", "110 " } },
          "050193", "053193", { 120, 130 }, "120", "130" },
        { "blanks in the fields are zeros, a leading blank in the date too",
          { { " 5/02/93", "130 " }, { " 5/01/93", "120 " } },
          "      ", "053193", { 120, 130 }, "120", "130" },
        { "year 00 sorts before year 99",
          { { "01/02/00", "130 " }, { "12/31/99", "120 " } },
          "010100", "123100", { 130 }, "130", "130" },
        { "nothing in the range",
          { { "05/02/93", "130 " }, { "05/01/93", "120 " } },
          "060193", "063093", {}, "999", "   " },
    };
    // The header stays as SetUp made it, mg/dL and month first. Marked readings must not reach the
    // defaults either: 400, 10 and 300 are in the table of the third case, yet it expects 120 to
    // 140. With nothing selected the texts keep their starting values, "999" and blanks.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_table(c.table);
        PlotSel s = select_range(c.start, c.end);
        EXPECT_EQ(values(s), c.values);
        EXPECT_STREQ(s.min_str, c.min);
        EXPECT_STREQ(s.max_str, c.max);
    }
}

// The value texts lose their point, so "12.3" becomes 123. HI is plotted as 333, above the default
// maximum of 123.
TEST_F(PlotTest, MmolValuesAreTenthsWithoutThePoint)
{
    set_header('M');
    set_table({ { "05/03/93", "HI   " }, { "05/02/93", "12.3 " }, { "05/01/93", " 5.5 " } });
    PlotSel s = select_range("050193", "050393");
    EXPECT_EQ(values(s), (std::vector<int>{ 55, 123, 333 }));
    EXPECT_STREQ(s.min_str, " 55");
    EXPECT_STREQ(s.max_str, "123");            // the HI text does not decide the maximum
    EXPECT_EQ(labels(s), (std::vector<std::string>{ "05/01", "05/02", "05/03" }));
}

// The defaults are the lowest and highest values selected, wherever they stand in time: here the
// lowest, 95, is the middle reading.
TEST_F(PlotTest, ScaleFormWithCountAndDefaults)
{
    set_table(days({ "120 ", " 95 ", "130 " }));
    std::vector<std::string> rows;
    unsigned char count_attr = 0, field = 0;
    keep_dates();
    // Queued after keep_dates, so it sees the scale form and not the date form.
    hl_on_wait([&] {
        for (int r = 0; r <= 16; r++)
            rows.push_back(plot_cells(r, 0, 49));
        count_attr = plot_attr(11, 8);
        field = plot_attr(6, 31);
    });
    leave_plot();
    plot_data();

    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(trim(rows[1]), "Enter minimun and maximum");
    EXPECT_EQ(trim(rows[2]), "values for plot scale");
    EXPECT_EQ(rows[6].substr(15, 19), "Minimun Value:   95");
    EXPECT_EQ(rows[8].substr(15, 19), "Maximun Value:  130");
    EXPECT_EQ(rows[11].substr(8, 31), "3  values selected for plotting");
    EXPECT_EQ(trim(rows[14]), "Press any key to continue,");
    EXPECT_EQ(trim(rows[15]), "or Escape to return");
    EXPECT_EQ(count_attr, 0x5F);
    EXPECT_EQ(field, 0x0F);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// The field holds three digits and shows the point before the last, so it takes four cells: " 55"
// appears as " 5.5".
TEST_F(PlotTest, MmolScaleFieldsShowThePoint)
{
    set_header('M');
    set_table(days({ " 5.5 ", "12.3 " }));
    std::string min, max;
    keep_dates();
    hl_on_wait([&] {
        min = plot_cells(6, 31, 4);
        max = plot_cells(8, 31, 4);
    });
    leave_plot();
    plot_data();
    EXPECT_EQ(min, " 5.5");
    EXPECT_EQ(max, "12.3");
}

// An empty selection leads to the box and then back to the date form, without passing the scale
// form.
TEST_F(PlotTest, NoDataBoxThenTheDateFormKeepsTheTypedText)
{
    set_table(days({ "120 ", "130 " }));
    std::vector<std::string> box;
    unsigned char attr = 0;
    std::string start_again, end_again, form_again;
    type_dates("060193", "063093");
    hl_on_wait([&] {
        attr = hl_attr(7, 21);                 // inside the box: rows 6-16, columns 20-60
        for (int r = 0; r <= 8; r++)
            box.push_back(trim(hl_window_row(r)));
    });
    // Closes the box; the next wait is the date form again.
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        form_again = trim(plot_cells(1, 0, 49));
        start_again = plot_cells(6, 28, 8);
        end_again = plot_cells(8, 28, 8);
    });
    hl_key(HK_ESC);
    plot_data();

    ASSERT_EQ(box.size(), 9u);
    EXPECT_EQ(attr, 0x4F);
    EXPECT_EQ(box[1], "No data found between");
    EXPECT_EQ(box[2], "start and end dates");
    EXPECT_EQ(box[6], "Press any key to continue");
    EXPECT_EQ(form_again, "Enter starting and ending");
    // The typed 060193 is shown with its slashes. The table's own range would have given 05/01/93.
    EXPECT_EQ(start_again, "06/01/93");
    EXPECT_EQ(end_again, "06/30/93");
    // This box is silent, unlike the graphics failure boxes, which ring once.
    EXPECT_EQ(hl_bells(), 0);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// With no reading to take dates from, both fields start blank and accepting them must end in the
// no-data box.
TEST_F(PlotTest, EmptyTableStartsBlankAndFindsNothing)
{
    num_recs = 0;
    disp_buff[0] = 0;
    std::string start, box;
    hl_on_wait([&] { start = plot_cells(6, 28, 8); });
    keep_dates();
    hl_on_wait([&] { box = trim(hl_window_row(1)); });
    // Enter closes the box and Escape leaves the date form.
    hl_keys({ HK_ENTER, HK_ESC });
    plot_data();
    EXPECT_EQ(start, "  /  /  ");
    EXPECT_EQ(box, "No data found between");
}

TEST_F(PlotTest, TheCycleOfForms)
{
    // Scale form: typed limits, graph, the same limits again; Escape to the date form;
    // a new range refills the scale fields from its selection.
    set_table(days({ "120 ", "130 ", " 95 ", "160 " }));
    std::string after_graph_min, after_graph_max, date_form, refilled_min, refilled_max,
        refilled_count;
    keep_dates();
    type_scale("050", "350");
    hl_key(HK_ENTER);                          // ends the graph
    hl_on_wait([&] {
        after_graph_min = plot_cells(6, 31, 3);
        after_graph_max = plot_cells(8, 31, 3);
    });
    hl_key(HK_ESC);                            // scale form -> date form
    hl_on_wait([&] { date_form = trim(plot_cells(1, 0, 49)); });
    // Takes the readings 130 and 95 of the four. The maximum must drop to 130 from the table's
    // 160, which shows that the fields follow the new selection and not the limits typed before.
    type_dates("050293", "050393");
    hl_on_wait([&] {
        refilled_min = plot_cells(6, 31, 3);
        refilled_max = plot_cells(8, 31, 3);
        refilled_count = plot_cells(11, 8, 1);
    });
    leave_plot();
    plot_data();

    EXPECT_EQ(after_graph_min, "050");
    EXPECT_EQ(after_graph_max, "350");
    EXPECT_EQ(date_form, "Enter starting and ending");
    EXPECT_EQ(refilled_min, " 95");
    EXPECT_EQ(refilled_max, "130");
    EXPECT_EQ(refilled_count, "2");
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// The lower limit comes out below the upper in each case. plot_limits is not told the units, so
// for mmol/L the results are tenths: 998 to 1000 is labelled 99.8 to 100.0.
TEST_F(PlotTest, LimitsFromTheScaleFields)
{
    struct { const char *min, *max; int lo, hi; } cases[] = {
        { "050", "350", 50, 350 },
        { "350", "050", 50, 350 },             // reversed: swapped
        { "100", "100", 99, 101 },             // equal: widened
        { "   ", "   ", -1, 1 },               // blank: 0 and 0
        { "   ", "200", 0, 200 },
        { "999", "999", 998, 1000 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.min << "' '" << c.max << "'");
        int lo = 0, hi = 0;
        plot_limits(c.min, c.max, &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

// Enters through disp_data, so the script has to leave the date form and then the menu as well.
TEST_F(PlotTest, PlotFromTheDataMenuAndBack)
{
    set_table(days({ "120 ", "130 " }));
    buff_status = BUFF_READ;
    std::string title;
    hl_key(hl_code('l'));                      // the data menu's Plot, in lower case
    hl_on_wait([&] { title = trim(plot_cells(1, 0, 49)); });
    hl_key(HK_ESC);                            // date form: back to the menu
    CursorShape cur{};
    unsigned char menu_attr = 0;
    // Runs at the menu's wait after the plot has returned, to see that the cursor and the menu's
    // window are back.
    hl_on_wait([&] {
        cur = hl_cursor();
        // Without a window this gives 0, so the attribute check fails instead of the test crashing
        // on a null pointer.
        menu_attr = _wrec ? _wrec->attr : 0;
    });
    // Ends the menu, so that disp_data returns.
    hl_key(hl_code('R'));
    disp_data();
    EXPECT_EQ(title, "Enter starting and ending");
    EXPECT_EQ(cur.start, 32);                  // hidden
    EXPECT_EQ(menu_attr, 0x1F);
    EXPECT_EQ(hl_auto_escapes(), 0);
}
