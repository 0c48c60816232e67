// The settings screen's clock: the meter's clock read, shown in the settings window and
// rebuilt as the clock-setting command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_meter_test.h"
#include "platform/kit/kit.h"
#include "settings/settings.h"

namespace {

using DispTime = FakeMeterTest;

// A clock reply: weekday at 3, date at 9, time at 20 (11 characters).
std::string clock_reply(const char *date, const char *time)
{
    return fake::line_of(std::string("DMFMON   ") + date + "   " + time);
}

struct Clock { const char *name, *date, *time; unsigned char dfmt, tfmt; const char *cmd; };
const Clock clocks[] = {
    { "MidnightHourIsZero", "12/25/93", "12:05:09 AM", 0, 0, "DMT12/25/93 00:05:09\r" },
    { "NoonHourStaysTwelve", "12/25/93", "12:05:09 PM", 0, 0, "DMT12/25/93 12:05:09\r" },
    { "BlankPaddedPmHourGetsTwelveMore", "12/25/93", " 1:05:09 PM", 0, 0, "DMT12/25/93 13:05:09\r" },
    { "MorningHourUnchanged", "12/25/93", "09:00:00 AM", 0, 0, "DMT12/25/93 09:00:00\r" },
    { "PointSeparatorsKeptPastTheHour", "12/25/93", "11.59.59 PM", 0, 0, "DMT12/25/93 23:59.59\r" },
    { "DayFirstDateSwappedTo24HourClock", "25.12.93", "14:02:11   ", 1, 1, "DMT12.25.93 14:02:11\r" },
    { "BlankPadded24HourKeptAsIs", "05/07/93", " 7.30.00   ", 0, 1, "DMT05/07/93  7.30.00\r" },
    { "DayFirstDateWith12HourPm", "07-05-93", " 7:30:00 PM", 1, 0, "DMT05-07-93 19:30:00\r" },
    // The reply's own form decides, not the time format setting.
    { "Reply24HourUnder12HourSetting", "05/19/96", "14:15:07   ", 0, 0, "DMT05/19/96 14:15:07\r" },
    { "Reply24HourBlankUnder12HourSetting", " 5/19/96", " 7.30.00   ", 0, 0, "DMT 5/19/96  7.30.00\r" },
    { "ReplyPmUnder24HourSetting", "05/19/96", "02:15:07 PM", 0, 1, "DMT05/19/96 14:15:07\r" },
    { "ReplyMidnightUnder24HourSetting", "05/19/96", "12:05:09 AM", 0, 1, "DMT05/19/96 00:05:09\r" },
};

class ClockReply : public DispTime, public ::testing::WithParamInterface<Clock> {};

TEST_P(ClockReply, BuildsTheClockCommand)
{
    const Clock &k = GetParam();
    fake::on("DMF", clock_reply(k.date, k.time));
    date_format = k.dfmt;
    time_format = k.tfmt;
    memset(time_str, 'z', sizeof time_str);
    disp_time();
    EXPECT_EQ(std::string(time_str), k.cmd);
    EXPECT_EQ(time_str[21], 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockReply, ::testing::ValuesIn(clocks),
                         [](const auto &info) { return std::string(info.param.name); });

// The clock goes into the settings window at column 63 of rows 1, 5 and 9, in bright
// white on black, each field no longer than its width; the text attribute goes back to
// bright white on blue. A failed reading leaves the screen alone.
TEST_F(DispTime, ClockIsWrittenIntoTheSettingsWindow)
{
    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    fake::on("DMF", clock_reply("05/19/93", "10:20:30 AMxyz"));
    fake::on("DMF", "");
    date_format = 0;
    time_format = 0;
    disp_time();
    const struct { int row; const char *text; } fields[] = {
        { 1, "MON" }, { 5, "05/19/93" }, { 9, "10:20:30 AM" },
    };
    for (const auto &f : fields) {
        int len = (int)strlen(f.text);
        EXPECT_EQ(hl_cells(f.row + 1, 64, len), f.text);
        for (int i = 0; i < len; i++) EXPECT_EQ(hl_attr(f.row + 1, 64 + i), 0x0F) << f.text;
        EXPECT_EQ(hl_cells(f.row + 1, 64 + len, 1), " ") << f.text;
        EXPECT_EQ(hl_attr(f.row + 1, 64 + len), 0x1F) << f.text;
    }
    EXPECT_EQ(_wrec->attr, 0x1F);

    std::string before = hl_row(10);
    disp_time();                         // the second reading fails
    EXPECT_EQ(hl_row(10), before);
    EXPECT_EQ(_wrec->attr, 0x1F);
    wclose();
}

TEST_F(DispTime, FailedClockReadingKeepsTheCommand)
{
    fake::on("DMF", "");
    strcpy(time_str, "DMT01/02/93 03:04:05\r");
    disp_time();
    EXPECT_STREQ(time_str, "DMT01/02/93 03:04:05\r");
}

}  // namespace
