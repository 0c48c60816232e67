// The choice-list editors: codes sent (the baud rates out of menu order), answers shown
// from their reply positions, the language held back until leaving, Escape in a list.
#include "settings_fixture.h"

namespace {

// A new baud rate goes out as the meter's code and the meter's answer is shown from
// reply position 7. The meter then speaks at its new rate while the link stays at
// 9600: the clock reading that follows fails, and so does the language on leaving.
TEST_F(SettingsScreen, BaudRateCodesAndTheAnswerFromPositionSeven)
{
    const struct { const char *keys; const char *cmd; const char *shown; int baud; } cases[] = {
        { "r2", "DMSR3", "2400", 2400 }, { "R3", "DMSR1", " 300", 300 }, { "r1", "DMSR2", "1200", 1200 },
    };
    for (const auto &k : cases) {
        connect();
        hl_text(k.keys);
        hl_key(HK_ESC);                          // the clock's retry box: the screen
                                                 // leaves, one attempt at the language
        std::vector<std::string> sent = run();
        // At another speed the meter hears nothing, so nothing more is logged.
        EXPECT_EQ(sent, plus(ENTRY, { "DMF", k.cmd })) << k.keys;
        EXPECT_EQ(left_at(13, 44, 4), k.shown) << k.keys;
        EXPECT_EQ(sim_meter().state().baud, k.baud) << k.keys;
        EXPECT_EQ(curr_baud, 0);                 // the link keeps its own speed
        expect_script_used();
        sim_serial_stop();
    }
}

TEST_F(SettingsScreen, EachListSendsItsLetterAndCode)
{
    const struct { const char *keys; const char *cmd; int wrow, wcol, len; const char *shown; } cases[] = {
        { "um", "DMSU1", 9, 16, 6, "MMOL/L" }, { "bn", "DMSB1", 13, 16, 6, "NOBEEP" },
        { "pc", "DMSP1", 1, 44, 6, "COMMA " }, { "mr", "DMSC0", 13, 63, 6, "RS-232" },
        { "ma", "DMSC2", 13, 63, 6, "DATA A" }, { "mb", "DMSC3", 13, 63, 6, "DATA B" },
    };
    for (const auto &k : cases) {
        metersim::Scenario s = metersim::default_scenario();
        s.mode = 1;                              // DTAMGR, so RS-232 is a change
        connect(s);
        hl_text(k.keys);
        hl_key(HK_ESC);
        EXPECT_EQ(run(), plus(ENTRY, { "DMF", k.cmd, "DMF", "DMSL0" })) << k.keys;
        EXPECT_EQ(left_at(k.wrow, k.wcol, k.len), k.shown) << k.keys;
        expect_script_used();
        sim_serial_stop();
    }
}

// The date and time formats set their flag and read the clock again, which shows it in
// the new order and builds the clock command from it.
TEST_F(SettingsScreen, FormatChangesReadTheClockAgain)
{
    connect();
    hl_text("ad");                               // date format: D.M.Y
    hl_text("i2");                               // time format: 24:00
    hl_key(HK_ESC);
    std::vector<std::string> sent = run();
    EXPECT_EQ(sent, plus(ENTRY, { "DMF", "DMSD1", "DMF", "DMF", "DMST1", "DMF", "DMF", "DMSL0" }));
    EXPECT_EQ(date_format, 1);
    EXPECT_EQ(time_format, 1);
    EXPECT_EQ(left_at(5, 44, 5), "D.M.Y");
    EXPECT_EQ(left_at(9, 44, 6), "24:00 ");
    EXPECT_EQ(left_at(5, 63, 8), "19.05.96");
    EXPECT_EQ(left_at(9, 63, 5), " 9:15");
    EXPECT_EQ(std::string(time_str, 17), "DMT05.19.96  9:15");
    expect_script_used();
}

// A language is only recorded: the name changes on the screen at once, the meter hears
// it when the screen is left.
TEST_F(SettingsScreen, LanguageIsSentOnlyOnLeaving)
{
    const struct { int from; char key; const char *name; const char *back; int to; } cases[] = {
        { 0, 'g', "German    ", "DMSL7", 7 }, { 3, 'e', "English   ", "DMSL0", 0 },
        { 0, 'y', "Symbolic  ", "DMSL8", 8 }, { 0, 'w', "Swedish   ", "DMSL6", 6 },
    };
    for (const auto &k : cases) {
        metersim::Scenario s = metersim::default_scenario();
        s.language = k.from;
        connect(s);
        std::string during;
        bool bar_back = false;
        hl_key(hl_code('l'));
        hl_key(hl_code(k.key));
        hl_on_wait([&] {                         // the menu's next wait
            during = hl_cells(6, 17, 10);
            bar_back = hl_attr(6, 7) == 0x70 && hl_attr(2, 5) == 0x1E;   // on "Language:"
        });
        hl_key(HK_ESC);
        EXPECT_EQ(run(), plus(ENTRY, { "DMF", "DMF", k.back })) << k.key;
        EXPECT_EQ(during, k.name) << k.key;
        EXPECT_TRUE(bar_back) << k.key;
        EXPECT_EQ(sim_meter().state().language, k.to) << k.key;
        expect_script_used();
        sim_serial_stop();
    }
}

// Escape in any list still shows the update message, then blanks it before the menu
// writes its prompt there; nothing is sent.
TEST_F(SettingsScreen, EscapeInAListSendsNothing)
{
    for (char list : { 'l', 'u', 'b', 'p', 'a', 'i', 'r', 'm' }) {
        connect();
        std::string row20;
        hl_key(hl_code(list));
        hl_key(HK_ESC);
        hl_on_wait([&] { row20 = hl_cells(21, 26, 28); });
        hl_key(HK_ESC);
        std::vector<std::string> sent = run();
        EXPECT_EQ(sent, plus(ENTRY, { "DMF", "DMF", "DMSL0" })) << list;
        EXPECT_TRUE(seen_at(21, 26, "Updating value - please wait")) << list;
        EXPECT_EQ(row20, "  Select setting to modify  ") << list;
        expect_script_used();
        sim_serial_stop();
    }
}

// The pop-ups stand under their values, brown without a border, their first item in the
// bar; hot keys in either case choose, the digits of "24:00" and "9600" too.
TEST_F(SettingsScreen, PopUpsUnderTheirValues)
{
    const struct {
        char key; int row, col; const char *first, *last; int count; const char *choose, *cmd;
    } cases[] = {
        { 'l', 7, 17, "English", "SYmbolic", 9, "P", nullptr },
        { 'u', 11, 17, "MG/DL", "MMOL/L", 2, "g", "DMSU0" },
        { 'b', 15, 17, " BEEP ", "NOBEEP", 2, "B", "DMSB0" },
        { 'p', 3, 45, "DEC PT", "COMMA", 2, "d", "DMSP0" },
        { 'a', 7, 45, "M.D.Y", "D.M.Y", 2, "m", "DMSD0" },
        { 'i', 11, 45, "AM/PM", "24:00", 2, "2", "DMST1" },
        { 'r', 15, 45, "9600", " 300", 4, "9", "DMSR0" },
        { 'm', 15, 64, "RS-232", "DATA B", 4, "D", "DMSC1" },
    };
    for (const auto &k : cases) {
        connect();
        bool placed = false;
        hl_key(hl_code(k.key));
        hl_on_wait([&] {
            int end = k.row + k.count - 1;
            placed = hl_cells(k.row, k.col, (int)strlen(k.first)) == k.first &&
                     hl_attr(k.row, k.col) == 0x70 && hl_attr(k.row, k.col - 1) == 0x6F &&
                     hl_cells(end, k.col, (int)strlen(k.last)) == k.last &&
                     hl_attr(end, k.col - 1) == 0x6F && hl_attr(end + 1, k.col - 1) != 0x6F &&
                     hl_cells(21, 40 - 8, 16) == "Select new value";
        });
        hl_text(k.choose);
        hl_key(HK_ESC);
        std::vector<std::string> sent = run();
        EXPECT_TRUE(placed) << k.key;
        if (k.cmd) {
            ASSERT_GT(sent.size(), ENTRY.size() + 1) << k.key;
            EXPECT_EQ(sent[ENTRY.size() + 1], k.cmd) << k.key;
        } else {
            EXPECT_EQ(sent.back(), "DMSL5") << k.key;
        }
        sim_serial_stop();
    }
}

}  // namespace
