// Time tags: a record's date and time as 12 digits that sort by plain comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "readings/dump.h"
#include "readings/table.h"

namespace {

// The first 26 columns of a record: day, 2 blanks, date, 2 blanks, time (11 wide).
std::string cols(const char *date, const char *time)
{
    std::string s = std::string("MON  ") + date + "  " + time;
    s.resize(26, ' ');
    return s;
}

std::string tag(const std::string &c, char flag)
{
    memset(rec_time, 'x', sizeof rec_time);
    time_tag(c.c_str(), flag);
    return std::string(rec_time, strnlen(rec_time, sizeof rec_time));
}

} // namespace

TEST(TimeTag, Examples)
{
    struct { const char *date; const char *time; char flag; const char *want; } cases[] = {
        { "05/19/93", "08:31:00 AM", ' ', "930519083100" },   // month first
        { "19/05/93", "08:31:00 AM", '.', "930519083100" },   // day first
        { "19.05.93", "08:31:00 AM", '.', "930519083100" },   // separators do not matter
        { "05-19-93", "08:31:00 AM", ' ', "930519083100" },
        { "05/19/93", "12:05:09 AM", ' ', "930519000509" },
        { "05/19/93", "12:05:09 PM", ' ', "930519120509" },
        { "05/19/93", "01:05:09 PM", ' ', "930519130509" },
        { "05/19/93", "11:59:59 PM", ' ', "930519235959" },
        { "05/19/93", " 1:05:09 PM", ' ', "930519130509" },   // 12-hour, blank first digit
        { "05/19/93", " 8:31:00   ", ' ', "930519083100" },   // 24-hour, blank first digit
        { "05/19/93", "17:45:30   ", ' ', "930519174530" },
        { " 5/19/93", "08:31:00 AM", ' ', "930519083100" },   // blank first date digit
        { " 9/05/93", "08:31:00 AM", '.', "930509083100" },   // day first, blank day digit
    };
    for (auto &c : cases)
        EXPECT_EQ(tag(cols(c.date, c.time), c.flag), c.want) << c.date << " " << c.time;
}

TEST(TimeTag, OrderIsPlainStringOrder)
{
    std::string y2000 = tag(cols("01/01/00", "00:00:01   "), ' ');
    std::string y1999 = tag(cols("12/31/99", "23:59:59   "), ' ');
    EXPECT_LT(strcmp(y2000.c_str(), y1999.c_str()), 0);   // two-digit years

    std::string a = tag(cols("05/19/93", "11:59:59 AM"), ' ');
    std::string b = tag(cols("05/19/93", "12:00:00 PM"), ' ');
    std::string c = tag(cols("05/19/93", "12:00:00 PM"), ' ');
    EXPECT_LT(a, b);                                       // noon follows the morning
    EXPECT_EQ(b, c);                                       // same second, equal tags
}

TEST(TimeTag, ReadsATableRecordDirectly)
{
    // The append tags records in place: 73-character lines back to back.
    std::string rec = cols("19/05/93", "08:31:00 PM") + "   120     A" +
                      std::string(35, ' ') + "\r\n";
    time_tag(rec.c_str(), '.');
    EXPECT_STREQ(rec_time, "930519203100");
}

TEST(TimeTag, ZeroBytesGiveAnEmptyTag)
{
    // An append file without records leaves time_buff as zero bytes: the empty tag
    // compares below every real one.
    char zeros[26] = {};
    time_tag(zeros, 0);
    EXPECT_EQ(rec_time[0], 0);
    EXPECT_EQ(rec_time[12], 0);
}
// The one 12-to-24-hour conversion, as time tags and the clock command use it.
TEST(Hour24, TwelveHourTextsOnTheTwentyFourHourClock)
{
    const struct { const char *hour; char am_pm; int want; } cases[] = {
        { "12", 'A', 0 }, { "01", 'A', 1 }, { " 9", 'A', 9 }, { "11", 'A', 11 },
        { "12", 'P', 12 }, { "01", 'P', 13 }, { " 7", 'P', 19 }, { "11", 'P', 23 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(hour_24(c.hour, c.am_pm), c.want) << c.hour << ' ' << c.am_pm;
}
