// The proposed file name, and the statistics of an appended table.
#include <gtest/gtest.h>

#include <string>

#include "files/files_local.h"
#include "files_data.h"

namespace {

// propose_name takes its date from the global header, so each case loads a header and an empty
// table.
TEST(ProposeName, MeterDateInTheMetersOrder)
{
    struct { const char *date; bool day_first; const char *want; } cases[] = {
        {"05/19/93", false, "GL051993"},
        {"19/05/93", true, "GL190593"},
        {" 5/19/93", false, "GL051993"},     // a leading blank becomes 0
        {"12-31-99", false, "GL123199"},     // separators play no part
    };
    for (auto &c : cases) {
        HdrSpec h;
        h.date = c.date;
        h.day_first = c.day_first;
        load_table(make_header(h), "");
        // The filler shows up in the comparison if one of the eight characters is not written; the
        // array's own zero byte follows them.
        char name[9] = "xxxxxxxx";
        propose_name(name);
        EXPECT_STREQ(name, c.want) << c.date;
    }
}

// Built from position and length, so blanks and even a zero byte in the header count in the
// comparison.
std::string field(int pos, int len) { return std::string(header + pos, (size_t)len); }

// The dl_ texts go into the loaded header, the file_ texts into the one passed to merge_stats. The
// wanted fields are one column wider than the input: "95" is put at 165, so 164-167 read " 95 ".
struct MinMaxCase {
    const char *what;
    std::string dl_min, dl_max, file_min, file_max;
    std::string want_min, want_max;          // header 164-167 and 181-184
};

TEST(MergeStats, MgMinAndMaxComparedAsNumbers)
{
    // Compared as text, "102" would sort before "95" and "99" after "250", so the first two cases
    // would give the wrong extremes.
    const MinMaxCase cases[] = {
        {"download wins both", "95", "250", "102", "99", " 95 ", " 250"},
        {"file wins both", "102", "99", "95", "250", " 95 ", " 250"},
        {"two digits against three", "102", "300", "95", "600", " 95 ", " 600"},
        {"download blank: file's stand", "", "", "102", "99", " 102", " 99 "},
        {"file blank: download's stand", "95", "250", "", "", " 95 ", " 250"},
        {"both blank stay blank", "", "", "", "", "    ", "    "},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        HdrSpec f;
        f.min = c.file_min, f.max = c.file_max;
        std::string file_hdr = make_header(f);
        HdrSpec d;
        d.min = c.dl_min, d.max = c.dl_max;
        // Must come before merge_stats, which writes its result over the header loaded here.
        load_table(make_header(d), day_record(3, 0, 100));
        merge_stats(file_hdr.c_str());
        EXPECT_EQ(field(164, 4), c.want_min);
        EXPECT_EQ(field(181, 4), c.want_max);
    }
}

// The decimal point stays at 166 and 183, so "3.4" begins at 165 but "12.5" at 181. As text,
// "10.2" would pass for the smaller minimum.
TEST(MergeStats, MmolMinAndMax)
{
    HdrSpec f;
    f.mmol = true, f.min = "3.4", f.max = "9.9";
    std::string file_hdr = make_header(f);
    HdrSpec d;
    d.mmol = true, d.min = "10.2", d.max = "12.5";
    load_table(make_header(d), make_record("05/19/93", "08:00:00", "AM", "  5.0"));
    merge_stats(file_hdr.c_str());
    EXPECT_EQ(field(164, 4), " 3.4");
    EXPECT_EQ(field(181, 4), "12.5");
}

TEST(MergeStats, MmolAverageReplacesTheOldField)
{
    // Download AVG 12.3; the merged counted readings average 8.6.
    HdrSpec d;
    // The old average starts at 198 and the new one at 199, so a leftover "1" would turn 8.6 into
    // 18.6.
    d.mmol = true, d.min = "5.0", d.max = "12.3", d.avg = "12.3";
    // Only the first two count: (5.0 + 12.2) / 2 = 8.6. The CHK and INV readings stay out.
    std::string recs = make_record("05/19/93", "08:00:00", "AM", "  5.0") +
                       make_record("05/18/93", "08:00:00", "AM", " 12.2") +
                       make_record("05/17/93", "08:00:00", "AM", " 20.0", "CHK") +
                       make_record("05/16/93", "08:00:00", "AM", "  1.0", "   ", "INV");
    load_table(make_header(d), recs);
    std::string file_hdr = make_header(d);
    merge_stats(file_hdr.c_str());
    EXPECT_EQ(field(197, 6), "  8.6 ");
    EXPECT_EQ(field(185, 12), "    AVG VAL:");          // the label is left alone
    EXPECT_EQ(field(203, 4), "\r\n\r\n");
}

TEST(MergeStats, MgAverageRoundsDownAndCountsHighAs600)
{
    HdrSpec d;
    d.avg = "999";
    // The CON reading of 400 is left out of both sum and count.
    std::string recs = day_record(5, 0, 100) + day_record(4, 0, 101) +
                       make_record("05/03/93", "08:00:00", "AM", "HI  ") +
                       make_record("05/02/93", "08:00:00", "AM", " 400", "CON");
    load_table(make_header(d), recs);
    std::string file_hdr = make_header(d);
    merge_stats(file_hdr.c_str());
    EXPECT_EQ(field(197, 6), "  267 ");                  // (100 + 101 + 600) / 3
    // Positions 164-202 hold all three statistics; a zero byte left there by number formatting
    // would end the header text early.
    EXPECT_EQ(memchr(header + 164, 0, 39), nullptr);
}

// With both readings flagged the count is zero, so there is nothing to divide by, and the old 120
// must still be cleared.
TEST(MergeStats, NothingCountedLeavesTheAverageBlank)
{
    HdrSpec d;
    d.avg = "120";
    std::string recs = make_record("05/03/93", "08:00:00", "AM", " 120", "CHK") +
                       make_record("05/02/93", "08:00:00", "AM", " 130", "   ", "INV");
    load_table(make_header(d), recs);
    std::string file_hdr = make_header(d);
    merge_stats(file_hdr.c_str());
    EXPECT_EQ(field(197, 6), "      ");
}

}  // namespace
