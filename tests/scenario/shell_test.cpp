// The whole program in-process: title screen, main menu, patient name, leaving,
// disk-error dialog. Each test runs with its own configuration directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "headless.h"
#include "link/port.h"
#include "virtual_clock.h"
#include "platform/dos/dosfile.h"
#include "readings/table.h"
#include "shell/patient.h"
#include "shell/shell.h"
#include "sim_serial.h"

namespace fs = std::filesystem;

namespace {

// Row r inside the full-screen window is screen row r + 1; centred text starts at
// inside column 39 - len / 2, screen column 40 - len / 2.
std::string centred_on(int wrow, const std::string &text)
{
    return hl_cells(wrow + 1, 40 - (int)text.size() / 2, (int)text.size());
}

class Shell : public ::testing::Test {
protected:
    fs::path dir;
    std::string record;

    void SetUp() override
    {
        char tmpl[] = "/tmp/glymark-shell-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        record = (dir / "glymark" / "patient").string();
        headless_start();
        dos_fault = nullptr;
        memset(pat_name, 0, sizeof pat_name);
    }
    void TearDown() override
    {
        dos_fault = nullptr;
        clock_virtual(false);
        fs::remove_all(dir);
    }
    void write_record(const std::string &bytes)
    {
        fs::create_directories(dir / "glymark");
        std::ofstream(record, std::ios::binary) << bytes;
    }
    std::string read_record()
    {
        std::ifstream in(record, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string padded(const std::string &name)
    {
        std::string s = name;
        s.resize(25, ' ');
        return s + '\0';
    }
};

TEST_F(Shell, TitleScreenRowsThenEscapeLeavesTheScreenAsFound)
{
    // Something on the screen before the start, and the cursor somewhere.
    for (int c = 0; c < 80; c++) vram[3][c] = Cell{ (unsigned char)('a' + c % 26), 0x07 };
    gotoxy_(3, 7);
    const struct { int row; const char *text; } rows[] = {
        { 1, "GLYMARK" }, { 2, "Version 3.1" },
        { 4, "A utility to download, display, and store data" },
        { 5, "from a Blood Glucose Meter with a serial port" },
        { 10, "TERMS OF USAGE" },
        { 12, "This program is NOT to be used for determining health status and/or" },
        { 17, "such.  The user is entirely responsible for the use of this program." },
        { 20, "Press any key to continue if you agree to these terms," },
        { 21, "or ESCAPE to exit the program." },
    };
    bool checked = false;
    hl_on_wait([&] {
        for (const auto &r : rows) {
            EXPECT_EQ(centred_on(r.row, r.text), r.text);
            EXPECT_EQ(hl_attr(r.row + 1, 40 - (int)strlen(r.text) / 2), 0x1F);
        }
        EXPECT_NE(hl_row(8).find("GLYMARK team"), std::string::npos);   // maker's notice
        EXPECT_EQ((unsigned char)hl_row(0)[0], 0xDA);                  // single-line border
        EXPECT_EQ(hl_attr(0, 0), 0x1F);
        EXPECT_EQ(hl_cursor().start, 32);                              // cursor hidden
        checked = true;
    });
    hl_key(HK_ESC);
    glymark_main();
    EXPECT_TRUE(checked);
    EXPECT_EQ(hl_row(3).substr(0, 26), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(hl_attr(3, 0), 0x07);
    CursorShape cur = hl_cursor();
    EXPECT_EQ(cur.row, 3);
    EXPECT_EQ(cur.col, 7);
    EXPECT_EQ(cur.start, 12);
    EXPECT_EQ(cur.end, 13);
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_FALSE(fs::exists(record));          // the menu's first pass never came
}

TEST_F(Shell, MainMenuItemsTitleAndHint)
{
    const char *items[] = { "View/change METER settings", "Download METER data",
                            "Read stored METER data", "Clear METER memory",
                            "Update patient name", "eXit program" };
    bool checked = false;
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        for (int i = 0; i < 6; i++) {
            int row = 5 + 2 * i;
            EXPECT_EQ(hl_cells(row, 26, (int)strlen(items[i])), items[i]);
            EXPECT_EQ(hl_attr(row, 28), i == 0 ? 0x70 : 0x1F) << items[i];   // bar on the first
        }
        // Hot letters in yellow: the first upper-case occurrence of the key.
        EXPECT_EQ(hl_attr(7, 26), 0x1E);           // D of Download
        EXPECT_EQ(hl_attr(15, 27), 0x1E);          // X of eXit
        EXPECT_EQ(hl_attr(15, 26), 0x1F);
        EXPECT_EQ(hl_cells(0, 40 - 6, 13), "  MAIN MENU  ");
        EXPECT_EQ(centred_on(20, "Select Option"), "Select Option");
        EXPECT_EQ(hl_row(2).find_first_not_of(' ', 1), 79u);             // title screen cleared
        checked = true;
    });
    hl_text("x");                                  // lower-case hot key leaves
    glymark_main();
    EXPECT_TRUE(checked);
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_EQ(read_record(), std::string(25, ' ') + '\0');   // created on the first pass
}

TEST_F(Shell, BarReturnsToTheLastChoiceAndEscapeLeaves)
{
    hl_key(HK_ENTER);
    hl_text("u");                                  // patient name dialog
    hl_key(HK_ESC);                                // abandon it
    bool checked = false;
    hl_on_wait([&] {
        EXPECT_EQ(hl_attr(13, 26), 0x70);          // "Update patient name" under the bar
        EXPECT_EQ(hl_attr(5, 28), 0x1F);
        checked = true;
    });
    hl_key(HK_ESC);                                // Escape on the menu leaves
    glymark_main();
    EXPECT_TRUE(checked);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(Shell, AMissingRecordIsCreatedWholeAndAnExistingOneIsLeftAlone)
{
    find_prog_path();
    EXPECT_EQ(std::string(prog_path), record);
    EXPECT_EQ(read_record(), padded(""));
    EXPECT_EQ(fs::status(record).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;                             // nothing else written beside it
    for (auto &e : fs::directory_iterator(dir / "glymark")) {
        (void)e;
        entries++;
    }
    EXPECT_EQ(entries, 1);

    write_record(padded("KEEP ME"));
    find_prog_path();
    EXPECT_EQ(read_record(), padded("KEEP ME"));
}

// Without /proc the record cannot be linked into place from an unnamed file: it is made
// in place instead. Run in a mount namespace of its own where /proc is an empty tmpfs;
// skipped where such a namespace cannot be had.
TEST_F(Shell, AMissingRecordIsCreatedAlsoWithoutProc)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            _exit(77);
        find_prog_path();
        std::ifstream in(record, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        _exit(got == padded("") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_record(), padded(""));
}

TEST_F(Shell, PatientNameIsSavedPaddedAndReadBackOnTheNextPass)
{
    write_record(padded("OLD NAME"));
    bool dialog_seen = false, saved_seen = false, reread = false;
    hl_key(HK_ENTER);
    hl_text("U");
    hl_on_wait([&] {
        // The dialog: rows 5-18, columns 15-65, inside row r is screen row 6 + r.
        EXPECT_EQ(hl_cells(5, 40 - 11, 23), "  Update Patient Name  ");
        EXPECT_NE(hl_row(8).find("Enter patient name and press any"), std::string::npos);
        EXPECT_EQ(hl_cells(12, 28, 25), std::string("OLD NAME") + std::string(17, ' '));
        EXPECT_EQ(hl_attr(12, 28), 0x0F);
        EXPECT_EQ(hl_cursor().start, 12);
        dialog_seen = true;
    });
    for (int i = 0; i < 8; i++) hl_key(HK_DEL);
    hl_text("Ann Smith");
    hl_key(HK_ENTER);
    bool told = false;
    hl_watch_flushes([&] {
        std::string msg = "Patient name has been updated";
        int col = 40 - (int)msg.size() / 2;
        if (hl_cells(14, col, (int)msg.size()) == msg && hl_attr(14, col) == 0x5F) told = true;
    });
    hl_on_wait([&] {                               // back at the menu after the pause
        saved_seen = read_record() == padded("Ann Smith");
        reread = memcmp(pat_name, padded("Ann Smith").data(), 26) == 0;
    });
    hl_text("X");
    glymark_main();
    EXPECT_TRUE(dialog_seen);
    EXPECT_TRUE(saved_seen);
    EXPECT_TRUE(told);
    EXPECT_TRUE(reread);
    EXPECT_EQ(read_record().size(), 26u);
}

TEST_F(Shell, EscapeInTheNameFieldWritesNothing)
{
    write_record(padded("KEEP ME"));
    hl_key(HK_ENTER);
    hl_text("U");
    hl_text("garbage");
    hl_key(HK_ESC);
    hl_text("X");
    glymark_main();
    EXPECT_EQ(read_record(), padded("KEEP ME"));
}

TEST_F(Shell, FailedWriteSaysSoAndTheNextPassRestoresTheStoredName)
{
    write_record(padded("STORED"));
    // Writing the record fails as on a read-only file.
    static bool deny_write;
    deny_write = false;
    dos_fault = [](int op, size_t *n) -> int {
        if (op != DF_WRITE || !deny_write) return 0;
        *n = 0;
        return EACCES;
    };
    hl_key(HK_ENTER);
    hl_on_wait([&] { deny_write = true; });
    hl_text("U");
    for (int i = 0; i < 6; i++) hl_key(HK_DEL);
    hl_text("NEW");
    hl_key(HK_ENTER);
    bool restored = false, told = false;
    hl_on_wait([&] { restored = memcmp(pat_name, padded("STORED").data(), 26) == 0; });
    hl_text("X");
    hl_watch_flushes([&] {            // the message stands through the pause
        std::string msg = "Eror - Patient name has not been saved";
        int col = 40 - (int)msg.size() / 2;    // centred in the dialog, inside row 8
        if (hl_cells(14, col, (int)msg.size()) == msg && hl_attr(14, col) == 0x4F) told = true;
    });
    glymark_main();
    EXPECT_TRUE(told);
    EXPECT_TRUE(restored);
    EXPECT_EQ(read_record(), padded("STORED"));
}

TEST_F(Shell, RecordWithoutItsZeroByteIsRepairedByAnUpdate)
{
    write_record(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));     // 26 letters, no zero
    hl_key(HK_ENTER);
    bool name_ok = false;
    hl_on_wait([&] { name_ok = std::string(pat_name) == "ABCDEFGHIJKLMNOPQRSTUVWXY"; });
    hl_text("U");
    hl_key(HK_ENTER);                                             // accept as shown
    hl_text("X");
    glymark_main();
    EXPECT_TRUE(name_ok);
    EXPECT_EQ(read_record(), std::string("ABCDEFGHIJKLMNOPQRSTUVWXY") + '\0');
}

TEST_F(Shell, NameOfTheWrongLengthCannotBeEditedAndIsWrittenBackUnchanged)
{
    std::string rec = std::string("BOB") + '\0' + std::string(21, ' ') + '\0';
    write_record(rec);
    hl_key(HK_ENTER);
    bool told = false;
    hl_watch_flushes([&] {            // the unchanged record counts as saved
        std::string msg = "Patient name has been updated";
        int col = 40 - (int)msg.size() / 2;
        if (hl_cells(14, col, (int)msg.size()) == msg && hl_attr(14, col) == 0x5F) told = true;
    });
    hl_text("U");                      // the field cannot be defined: no key is read
    hl_text("X");
    glymark_main();
    hl_watch_flushes(nullptr);
    EXPECT_TRUE(told);
    EXPECT_EQ(read_record(), rec);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(Shell, LeavingWarningAfterAnAppendOffersToEraseTheMeter)
{
    bool warned = false, erase_asked = false;
    hl_key(HK_ENTER);
    hl_on_wait([&] {                   // as if a download had been appended and saved
        buff_status = BUFF_SAVED;
        clear_flag = 1;
        comm_ok = 1;
    });
    hl_key(HK_ESC);                    // Escape on the menu: like eXit
    hl_on_wait([&] {
        EXPECT_NE(hl_row(7).find("Warning - METER data has been"), std::string::npos);
        EXPECT_NE(hl_row(14).find("or Escape to exit program "), std::string::npos);
        EXPECT_EQ(hl_attr(7, 30), 0x4F);
        warned = true;
    });
    hl_key(HK_ENTER);                  // clear the meter: its first confirmation
    hl_on_wait([&] {
        erase_asked = hl_window_text().find("You are about to erase the") != std::string::npos;
    });
    hl_key(HK_ESC);                    // decline: the program still leaves
    sim_serial_start(metersim::default_scenario());
    glymark_main();
    EXPECT_TRUE(warned);
    EXPECT_TRUE(erase_asked);
    EXPECT_TRUE(sim_meter().log().empty());        // nothing was sent to the meter
    EXPECT_EQ(hl_auto_escapes(), 0);
    sim_serial_stop();
}

// The warning comes only for a saved table whose append the meter still holds; Escape
// on it leaves without a word to the meter.
TEST_F(Shell, LeavingWarningOnlyAfterAnUnerasedAppendAndEscapeLeavesAtOnce)
{
    const struct { int status, flag; bool warned; } cases[] = {
        { BUFF_SAVED, 1, true }, { BUFF_SAVED, 0, false }, { BUFF_APPENDED, 1, false },
        { BUFF_DOWNLOADED, 1, false }, { BUFF_READ, 0, false },
    };
    for (const auto &k : cases) {
        headless_start();
        bool warned = false;
        hl_watch_flushes([&] {
            if (hl_row(7).find("Warning - METER data has been") != std::string::npos)
                warned = true;
        });
        hl_key(HK_ENTER);
        hl_on_wait([&] { buff_status = k.status; clear_flag = k.flag; });
        hl_text("X");
        if (k.warned) hl_key(HK_ESC);              // Escape on the warning
        glymark_main();
        hl_watch_flushes(nullptr);
        EXPECT_EQ(warned, k.warned) << k.status << "/" << k.flag;
        EXPECT_EQ(hl_script_left(), 0) << k.status << "/" << k.flag;
        EXPECT_EQ(hl_auto_escapes(), 0) << k.status << "/" << k.flag;
        EXPECT_EQ(_wrec, nullptr);                 // every window closed again
    }
}

// 'V' opens its own full-screen window with the settings title centred in the border.
TEST_F(Shell, SettingsChoiceOpensItsTitledWindow)
{
    const std::string title = "  View/Change Device Settings  ";
    bool seen = false;
    hl_watch_flushes([&] {
        if (hl_cells(0, 40 - (int)title.size() / 2, (int)title.size()) == title &&
            hl_attr(0, 40 - (int)title.size() / 2) == 0x1F && vram[0][0].ch == 0xDA)
            seen = true;
    });
    hl_key(HK_ENTER);
    hl_text("V");
    hl_on_wait([&] {});                            // whatever the connection asks: Escape
    hl_key(HK_ESC);
    glymark_main();
    hl_watch_flushes(nullptr);
    EXPECT_TRUE(seen);
}

// The dialog's window, colours and lines, and its key: the keyboard only.
TEST(CritError, WindowTextsAndKeyboardOnly)
{
    headless_start(true);
    ASSERT_TRUE(msinit());
    bool checked = false;
    hl_on_wait([&] {
        EXPECT_EQ(vram[7][21].ch, 0xDA);           // rows 7-14, columns 21-59
        EXPECT_EQ(vram[14][59].ch, 0xD9);
        EXPECT_EQ(vram[7][21].attr, 0x4F);
        EXPECT_EQ(vram[6][21].ch, ' ');            // nothing above it
        // Window row r is screen row 8 + r; inside from column 22, 37 wide: a text
        // starts at 22 + 18 - len / 2.
        const struct { int row; const char *text; } lines[] = {
            { 9, "Error - Disk Drive Not Ready" }, { 11, "Hit any key to retry," },
            { 12, "or Escape to cancel operation" },
        };
        for (const auto &l : lines) {
            int col = 22 + 18 - (int)strlen(l.text) / 2;
            EXPECT_EQ(hl_cells(l.row, col, (int)strlen(l.text)), l.text);
            EXPECT_EQ(hl_attr(l.row, col), 0x4F);
        }
        EXPECT_EQ(hl_attr(13, 30), 0x4F);          // the inside is red
        checked = true;
    });
    hl_click(12, 40, 0);                           // a left click is no key here
    hl_key(HK_ESC);
    EXPECT_EQ(crit_error(2, 0x0001), 0);           // cancelled by Escape, not retried
    EXPECT_TRUE(checked);
    EXPECT_EQ(_wrec, nullptr);
    EXPECT_EQ(hl_script_left(), 0);

    hl_typeahead(hl_code('q'));                    // typed before the dialog: flushed
    hl_click(12, 40, 2);                           // a right click is no Escape either
    hl_text("r");
    EXPECT_EQ(crit_error(0x0B, 0x0000), 1);        // retried by the key
    EXPECT_EQ(hl_script_left(), 0);
    EXPECT_EQ(hl_auto_escapes(), 0);
    clock_virtual(false);
}

// The disk-error dialog around a file call: a key retries, Escape fails the call.
TEST_F(Shell, DiskErrorRetriesOnAKeyAndFailsOnEscape)
{
    write_record(padded("X"));
    crit_hook = crit_error;
    static int faults;
    faults = 1;
    dos_fault = [](int op, size_t *) -> int {
        if (op == DF_OPEN && faults > 0) { faults--; return EIO; }
        return 0;
    };
    bool shown = false;
    hl_on_wait([&] {
        shown = hl_window_text().find("Hit any key to retry,") != std::string::npos &&
                hl_window_text().find("or Escape to cancel operation") != std::string::npos;
    });
    hl_text("r");
    int h = dos_open(record.c_str(), 0);
    EXPECT_TRUE(shown);
    EXPECT_GT(h, 0);                    // the retry went through
    dos_close(h);

    faults = 100;
    hl_key(HK_ESC);
    EXPECT_EQ(dos_open(record.c_str(), 0), -1);
    EXPECT_EQ(_wrec, nullptr);          // the dialog closed again
    crit_hook = nullptr;
}

TEST(CritError, MessagesByCode)
{
    const struct { int code; const char *text; } cases[] = {
        { 0, "Disk is write protected" }, { 2, "Error - Disk Drive Not Ready" },
        { 3, "Error - Invalid Disk Command" }, { 4, "Error - Invalid Data on Disk" },
        { 6, "Error - Disk Drive Seek Error" }, { 7, "Error - Unknown Media Type" },
        { 8, "Error - Sector Not Found" }, { 10, "Error Writing to Disk" },
        { 11, "Error Reading Data from Disk" },
        { 12, "Error - General Disk Read/Write Failure" },
        { 1, "Error Reading or Writing to Disk" }, { 5, "Error Reading or Writing to Disk" },
        { 9, "Error Reading or Writing to Disk" }, { 13, "Error Reading or Writing to Disk" },
    };
    for (const auto &c : cases)
        EXPECT_STREQ(crit_message(c.code), c.text) << c.code;
}

TEST(CritError, OtherDevicesGetNoWindowAndFail)
{
    headless_start();
    EXPECT_EQ(crit_error(2, 0x8000), 0);
    EXPECT_EQ(crit_error(2, 0xA000), 0);
    EXPECT_EQ(_wrec, nullptr);
    EXPECT_EQ(hl_waits(), 0);
    clock_virtual(false);
}

}  // namespace
