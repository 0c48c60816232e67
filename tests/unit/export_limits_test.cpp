// The range limits of glymark-export's summary, report and workbook: each boundary in
// both units lands in its range, the labels say the same limits, and the summary counts
// the readings on both sides of each limit as the table says.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "export_fixture.h"
#include "figures.h"

namespace {

struct boundary { double value; bool mmol; int range; };

// Either side of every limit: 53 | 54 69 | 70 180 | 181 250 | 251 and the mmol/L twins
// 2.9 | 3.0 3.8 | 3.9 10.0 | 10.1 13.9 | 14.0.
const boundary BOUNDARIES[] = {
    {53, false, RANGE_VERY_LOW},   {54, false, RANGE_LOW},      {69, false, RANGE_LOW},
    {70, false, RANGE_IN},         {180, false, RANGE_IN},      {181, false, RANGE_HIGH},
    {250, false, RANGE_HIGH},      {251, false, RANGE_VERY_HIGH},
    {2.9, true, RANGE_VERY_LOW},   {3.0, true, RANGE_LOW},      {3.8, true, RANGE_LOW},
    {3.9, true, RANGE_IN},         {10.0, true, RANGE_IN},      {10.1, true, RANGE_HIGH},
    {13.9, true, RANGE_HIGH},      {14.0, true, RANGE_VERY_HIGH},
};

TEST(ExportLimits, EachBoundaryFallsInItsRangeInEitherUnits)
{
    for (const boundary &b : BOUNDARIES) {
        SCOPED_TRACE(b.value);
        EXPECT_EQ(range_of_value(b.value, b.mmol), b.range);
        // A reading as a file holds it: mg/dL whole, mmol/L in tenths.
        reading r = {};
        r.has_value = true;
        r.value = (int16_t)std::lround(b.mmol ? b.value * 10 : b.value);
        EXPECT_EQ(range_of(r, b.mmol), b.range);
    }
    reading hi = {};
    hi.high = true;
    EXPECT_EQ(range_of(hi, false), RANGE_VERY_HIGH);
    EXPECT_EQ(range_of(hi, true), RANGE_VERY_HIGH);
}

TEST(ExportLimits, LabelsSayTheLimitsOfTheTable)
{
    const std::vector<std::string> mg = {"<54", "54-69", "70-180", "181-250", ">250"};
    const std::vector<std::string> mm = {"<3.0", "3.0-3.8", "3.9-10.0", "10.1-13.9", ">13.9"};
    for (int r = 0; r < RANGES; r++) {
        EXPECT_EQ(range_labels(false)[r], mg[(size_t)r]);
        EXPECT_EQ(range_labels(true)[r], mm[(size_t)r]);
    }
    EXPECT_EQ(range_words(RANGE_VERY_LOW, false), "below 54 mg/dL");
    EXPECT_EQ(range_words(RANGE_IN, true), "3.9-10.0 mmol/L");
    EXPECT_EQ(range_words(RANGE_VERY_HIGH, true), "above 13.9 mmol/L");
    EXPECT_EQ(limit_text(limits_of(false).high, false), "180");
    EXPECT_EQ(limit_text(limits_of(true).low, true), "3.9");
}

class ExportLimitsRun : public ExportTest {};

// The summary of the eight mg/dL boundary readings: 1, 2, 2, 2, 1 of 8 in the ranges.
TEST_F(ExportLimitsRun, TheSummaryCountsTheBoundaryReadingsByTheTable)
{
    const char *values[] = {" 251", " 250", " 181", " 180", "  70", "  69", "  54", "  53"};
    std::vector<std::string> recs;
    for (int i = 0; i < 8; i++) {
        char date[9];
        snprintf(date, sizeof date, "05/%02d/93", 20 - i);
        recs.push_back(make_record(date, "02:00:00", "PM", values[i]));
    }
    data_file("MG.DAT", HdrSpec{}, recs);
    ExportRun r = run({"--summary", "MG.DAT"});
    ASSERT_EQ(r.status, EXIT_DONE);
    for (const std::string &l : lines(r.text, "\n")) {
        if (l.rfind("All day", 0) != 0)
            continue;
        std::istringstream in(l.substr(7));
        std::vector<std::string> w;
        for (std::string s; in >> s;)
            w.push_back(s);
        ASSERT_EQ(w.size(), 11u) << l;
        EXPECT_EQ(std::vector<std::string>(w.begin() + 6, w.end()),
                  (std::vector<std::string>{"12.5%", "25.0%", "25.0%", "25.0%", "12.5%"}))
            << l;
        return;
    }
    ADD_FAILURE() << "no All day row:\n" << r.text;
}

}  // namespace
