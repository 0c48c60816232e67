// The data menu on the headless console: its items by table state, where the bar
// starts, Escape like Return, and the save offer when leaving unsaved readings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "headless.h"
#include "present/present.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "dump_builder.h"

using namespace dump_test;

namespace {

// The full-screen window has a border: window row r is screen row r + 1, column c is
// screen column c + 1. Items stand at column 26.
constexpr int ITEM_COL = 27;

struct MenuShot {
    std::vector<std::string> items;     // "row:text" of each item row 4-14
    int bar_row = -1;                   // window row drawn in the bar attribute
    std::string prompt;                 // window row 20
    unsigned char plot_p = 0, plot_L = 0;   // attributes of "pL" in "pLot METER data"
};

std::string trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool menu_is_up(void)
{
    return _wrec && _wrec->srow == 0 && _wrec->erow == 24 &&
           hl_cells(21, 1, 78).find("Select Option") != std::string::npos;
}

MenuShot shoot(void)
{
    MenuShot m;
    for (int r = 4; r <= 14; r++) {
        std::string t = trim(hl_cells(r + 1, ITEM_COL, 30));
        if (!t.empty())
            m.items.push_back(std::to_string(r) + ":" + t);
        if (hl_attr(r + 1, ITEM_COL) == 0x70)
            m.bar_row = r;
    }
    m.prompt = trim(hl_cells(21, 1, 78));
    m.plot_p = hl_attr(9, ITEM_COL);
    m.plot_L = hl_attr(9, ITEM_COL + 1);
    return m;
}

// The person's side: one act per wait of the program, each answering with one key.
// An act returns false when it has not yet met what it waits for (it then answers
// Escape to the dialog in between and stays first). One callback is armed at a time,
// and always behind the key it typed, so each act sees the screen of its own wait.
std::deque<std::function<bool()>> acts;

void drive(void)
{
    if (acts.empty())
        return;
    if (acts.front()())
        acts.pop_front();
    if (!acts.empty())
        hl_on_wait(drive);
}

void run_menu(void)
{
    hl_on_wait(drive);
    disp_data();
}

// When the data menu is up: its picture, then `then`; any dialog before it gets Escape.
void at_menu(MenuShot *shot, uint16_t then)
{
    acts.push_back([=] {
        if (!menu_is_up()) {
            hl_key(HK_ESC);
            return false;
        }
        *shot = shoot();
        hl_key(then);
        return true;
    });
}

// At the next wait: the text of the active window, then `then`.
void at_dialog(std::string *text, uint16_t then)
{
    acts.push_back([=] {
        *text = hl_window_text();
        hl_key(then);
        return true;
    });
}

const std::vector<std::string> SIX = {
    "4:Display METER data", "6:Print METER data", "8:pLot METER data",
    "10:Save METER data to disk", "12:Append data to disk file", "14:Return to main menu",
};
const std::vector<std::string> FIVE = {
    "4:Display METER data", "6:Print METER data", "8:pLot METER data",
    "10:Save METER data to disk", "12:Return to main menu",
};

class DataMenu : public ::testing::Test {
protected:
    std::filesystem::path old_cwd, dir;

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        char tmpl[] = "/tmp/glymark-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);

        headless_start();
        acts.clear();
        Hdr h;
        h.count = 3;
        set_clock_reply();
        set_patient();
        load_dump(dump_text(h, { Rd{ "  95" }, Rd{ " 120" }, Rd{ " 150" } }), 4);
        buff_status = BUFF_DOWNLOADED;
        proc_data();
        ASSERT_EQ(buff_status, BUFF_DOWNLOADED);
        memset(file_name, ' ', 12);
        file_name[12] = 0;
        clear_flag = 0;
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    std::vector<std::string> files(void)
    {
        std::vector<std::string> v;
        for (auto &e : std::filesystem::directory_iterator(dir))
            v.push_back(e.path().filename().string());
        return v;
    }
};

} // namespace

TEST_F(DataMenu, SixItemsAfterADownloadWithTheBarOnTheFirst)
{
    MenuShot m;
    std::string warning;
    at_menu(&m, HK_ESC);
    at_dialog(&warning, HK_ESC);
    run_menu();

    EXPECT_EQ(m.items, SIX);
    EXPECT_EQ(m.bar_row, 4);
    EXPECT_EQ(m.prompt, std::string(78 / 2 - 13 / 2, ' ') + "Select Option");  // centred
    // The hot letter of "pLot" is its capital L, in the hot attribute.
    EXPECT_EQ(m.plot_L, 0x1E);
    EXPECT_EQ(m.plot_p, 0x1F);
    EXPECT_EQ(_wrec, nullptr);                  // every window closed again
}

TEST_F(DataMenu, FiveItemsAfterAFileReadWithReturnOnRow12)
{
    buff_status = BUFF_READ;
    MenuShot m;
    at_menu(&m, hl_code('R'));
    run_menu();
    EXPECT_EQ(m.items, FIVE);
    EXPECT_EQ(m.bar_row, 4);
    EXPECT_EQ(hl_waits(), 1);                   // left at once: no warning
}

TEST_F(DataMenu, LeavingWarnsOnlyForUnsavedReadings)
{
    struct { int state; uint16_t key; bool warns; } cases[] = {
        { BUFF_DOWNLOADED, hl_code('R'), true }, { BUFF_DOWNLOADED, HK_ESC, true },
        { BUFF_DOWNLOADED, hl_code('r'), true },
        { BUFF_SAVED, hl_code('R'), false }, { BUFF_SAVED, HK_ESC, false },
        { BUFF_READ, hl_code('R'), false }, { BUFF_READ, HK_ESC, false },
        { BUFF_APPENDED, hl_code('R'), true }, { BUFF_APPENDED, HK_ESC, true },
        { BUFF_APPENDED_CUT, hl_code('R'), true }, { BUFF_APPENDED_CUT, HK_ESC, true },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " key " << c.key);
        headless_start();
        acts.clear();
        buff_status = (uint16_t)c.state;
        MenuShot m;
        std::string warning;
        at_menu(&m, c.key);
        at_dialog(&warning, HK_ESC);            // Escape on the warning: no save
        run_menu();
        if (c.warns) {
            EXPECT_EQ(hl_waits(), 2);
            EXPECT_NE(warning.find("Data has not been"), std::string::npos);
            EXPECT_NE(warning.find("saved to disk yet"), std::string::npos);
            EXPECT_NE(warning.find("Press any key to save data to disk"), std::string::npos);
            EXPECT_NE(warning.find("or Escape to return to main menu"), std::string::npos);
        } else {
            EXPECT_EQ(hl_waits(), 1);
        }
        EXPECT_EQ(buff_status, c.state);        // nothing saved
        EXPECT_TRUE(files().empty());
        EXPECT_EQ(hl_auto_escapes(), 0);
    }
}

TEST_F(DataMenu, WarningInRedOnRows1To7)
{
    MenuShot m;
    at_menu(&m, hl_code('R'));
    unsigned char attr = 0;
    std::string row1, row7;
    acts.push_back([&] {
        attr = hl_attr(6 + 1, 20 + 1);          // window rows 5-15, columns 19-61
        row1 = trim(hl_window_row(1));
        row7 = trim(hl_window_row(7));
        hl_key(HK_ESC);
        return true;
    });
    run_menu();
    EXPECT_EQ(attr, 0x4F);
    EXPECT_EQ(row1.substr(row1.find_first_not_of(' ')), "Data has not been");
    EXPECT_EQ(row7.substr(row7.find_first_not_of(' ')), "or Escape to return to main menu");
}

TEST_F(DataMenu, AKeyOnTheWarningSavesAndTheMenuEnds)
{
    MenuShot m;
    std::string warning, save;
    at_menu(&m, hl_code('R'));
    at_dialog(&warning, HK_ENTER);              // any key: the save dialog
    at_dialog(&save, HK_ENTER);                 // accept the proposed name
    run_menu();
    EXPECT_NE(save.find("Enter file name"), std::string::npos);
    EXPECT_EQ(buff_status, BUFF_SAVED);
    EXPECT_EQ(files(), std::vector<std::string>{ "GL051993.DAT" });
    EXPECT_EQ(std::filesystem::file_size(dir / "GL051993.DAT"), 345u + 3 * 73u);
}

TEST_F(DataMenu, EscapeInTheSaveDialogLeavesWithoutSaving)
{
    MenuShot m;
    std::string warning, save;
    at_menu(&m, HK_ESC);
    at_dialog(&warning, HK_ENTER);
    at_dialog(&save, HK_ESC);
    run_menu();
    EXPECT_NE(save.find("Enter file name"), std::string::npos);
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(hl_waits(), 3);                   // the menu was not shown again
}

TEST_F(DataMenu, SaveFromTheMenuThenReturnLeavesWithoutWarning)
{
    MenuShot first, second;
    std::string save;
    at_menu(&first, hl_code('S'));
    at_dialog(&save, HK_ENTER);
    at_menu(&second, hl_code('R'));
    run_menu();
    EXPECT_EQ(first.items, SIX);
    EXPECT_EQ(second.items, FIVE);
    EXPECT_EQ(second.bar_row, 10);              // on Save, the item chosen last
    EXPECT_EQ(buff_status, BUFF_SAVED);
    EXPECT_EQ(files(), std::vector<std::string>{ "GL051993.DAT" });
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(DataMenu, TheBarFallsBackWhenAppendDisappears)
{
    // No data file here: the append's file choice fails, the state becomes 4 and
    // Append is no longer offered, so the bar cannot start on it.
    MenuShot first, second;
    std::string warning;
    at_menu(&first, hl_code('a'));
    at_menu(&second, HK_ESC);
    at_dialog(&warning, HK_ESC);
    run_menu();
    EXPECT_EQ(first.items, SIX);
    EXPECT_EQ(second.items, FIVE);
    EXPECT_EQ(second.bar_row, 4);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_NE(warning.find("Data has not been"), std::string::npos);
    EXPECT_TRUE(files().empty());
}

TEST_F(DataMenu, ViewPrintAndPlotComeBackToTheMenu)
{
    MenuShot a, b, c, d;
    at_menu(&a, hl_code('D'));
    at_menu(&b, hl_code('P'));
    at_menu(&c, hl_code('L'));
    at_menu(&d, hl_code('R'));
    buff_status = BUFF_READ;
    run_menu();
    EXPECT_EQ(b.bar_row, 4);
    EXPECT_EQ(c.bar_row, 6);
    EXPECT_EQ(d.bar_row, 8);
    EXPECT_EQ(d.items, FIVE);
}
