// Notes typed on a table that is on disk (read back from a file, or saved): leaving the
// data menu offers the save, which writes them; a table left untouched leaves without
// a box; the last word after an ending signal names the notes not saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dump_builder.h"
#include "files/datafile.h"
#include "files_tmpdir.h"
#include "headless.h"
#include "present/present.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "shell/shell.h"

using namespace dump_test;

namespace {

const char FILE_NAME[] = "GL051993.DAT";
constexpr size_t NOTES_AT = 345 + 51;        // reading 0's NOTES in the file

class NotesLeave : public TmpDirTest {
protected:
    std::string saved;                       // the file as first saved

    // A download of three readings saved to GL051993.DAT; then, unless `read_back` is
    // false (the table stays the saved one), that file read back as the 'R' choice does.
    void start(bool read_back)
    {
        std::filesystem::remove(FILE_NAME);  // each case saves anew
        headless_start();
        Hdr h;
        h.count = 3;
        set_clock_reply();
        set_patient();
        load_dump(dump_text(h, { Rd{ "  95" }, Rd{ " 120" }, Rd{ " 150" } }), 4);
        buff_status = BUFF_DOWNLOADED;
        proc_data();
        memset(file_name, ' ', 12);
        file_name[12] = 0;
        hl_key(HK_ENTER);                    // the proposed name
        save_file();
        ASSERT_EQ(buff_status, BUFF_SAVED);
        saved = get(FILE_NAME);
        ASSERT_EQ(saved.size(), 345u + 3 * 73u);
        if (read_back) {
            buff_status = BUFF_EMPTY;
            hl_key(HK_ENTER);                // the only file
            read_file();
            ASSERT_EQ(buff_status, BUFF_READ);
        }
        EXPECT_EQ(notes_changed, 0);
        headless_start();                    // a fresh screen and script for the menu
    }
    std::string quit_note(void)
    {
        char text[256];
        quit_note_text(text, sizeof text);
        return text;
    }
};

// Each case: the keys from the data menu on, whether the box comes, and what the file
// and the table hold afterwards.
struct Case {
    const char *what;
    bool read_back;                          // the table read from the file, else saved
    std::vector<uint16_t> keys;
    bool box;
    std::string file_notes;                  // reading 0's NOTES in the file afterwards
    uint16_t state;
    uint8_t changed;
};

TEST_F(NotesLeave, TheBoxComesForTypedNotesOnlyAndItsSaveWritesThem)
{
    const uint16_t D = hl_code('D'), R = hl_code('R');
    const std::string blank(20, ' ');
    const Case cases[] = {
        { "a note typed, the box, saved over the file", true,
          { D, hl_code('H'), hl_code('i'), HK_ESC, R, HK_ENTER, HK_ENTER, HK_ENTER }, true,
          "Hi" + std::string(18, ' '), BUFF_SAVED, 0 },
        { "a note typed after a save, the box, saved again", false,
          { D, hl_code('H'), hl_code('i'), HK_ESC, HK_ESC, HK_ENTER, HK_ENTER, HK_ENTER },
          true, "Hi" + std::string(18, ' '), BUFF_SAVED, 0 },
        { "a note typed, Escape on the box: the file as it was", true,
          { D, hl_code('x'), HK_ESC, R, HK_ESC }, true, blank, BUFF_READ, 1 },
        { "a note typed, the box, Escape in the save dialog", true,
          { D, hl_code('x'), HK_ESC, R, HK_ENTER, HK_ESC }, true, blank, BUFF_READ, 1 },
        { "looked at only", true, { D, HK_DOWN, HK_END, HK_HOME, HK_ESC, R }, false, blank,
          BUFF_READ, 0 },
        { "a key that changes no note (Delete on a blank field)", true,
          { D, HK_DEL, HK_BKSP, HK_ESC, R }, false, blank, BUFF_READ, 0 },
        { "typed on a row below the last reading (no reading)", true,
          { D, HK_DOWN, HK_DOWN, HK_DOWN, hl_code('z'), HK_ESC, R }, false, blank,
          BUFF_READ, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(c.read_back);
        for (uint16_t k : c.keys)
            hl_key(k);
        disp_data();
        EXPECT_EQ(hl_shown("Data has not been"), c.box);
        EXPECT_EQ(hl_shown("saved to disk yet"), c.box);
        EXPECT_EQ(hl_script_left(), 0);
        EXPECT_EQ(hl_auto_escapes(), 0);
        EXPECT_EQ(_wrec, nullptr);
        EXPECT_EQ(buff_status, c.state);
        EXPECT_EQ(notes_changed, c.changed);
        // The file: the bytes first saved, with at most reading 0's notes changed.
        std::string want = saved;
        want.replace(NOTES_AT, 20, c.file_notes);
        EXPECT_EQ(get(FILE_NAME), want);
        EXPECT_EQ(entries(), std::vector<std::string>{ FILE_NAME });
    }
}

TEST_F(NotesLeave, TheLastWordNamesNotesNotSaved)
{
    start(true);
    EXPECT_EQ(quit_note(), "");                              // read and untouched
    hl_keys({ hl_code('D'), hl_code('x'), HK_ESC, hl_code('R'), HK_ESC });
    disp_data();
    ASSERT_EQ(notes_changed, 1);
    EXPECT_EQ(quit_note(), "glymark: notes typed on the readings of GL051993.DAT were not saved\n");

    // Saved with notes typed since, after an append the meter still holds: both.
    buff_status = BUFF_SAVED;
    clear_flag = 1;
    EXPECT_EQ(quit_note(),
              "glymark: notes typed on the readings of GL051993.DAT were not saved\n"
              "glymark: METER data has been appended to a disk file; clear the METER "
              "memory to prevent duplicate data\n");
    clear_flag = 0;

    // A download is unsaved as a whole: its own line says so, notes or not.
    buff_status = BUFF_DOWNLOADED;
    EXPECT_EQ(quit_note(), "glymark: 3 downloaded readings were not saved; the METER still "
                           "holds them\n");

    // Saved from the box: nothing left to say.
    buff_status = BUFF_READ;
    start(true);
    hl_keys({ hl_code('D'), hl_code('x'), HK_ESC, hl_code('R'), HK_ENTER, HK_ENTER, HK_ENTER });
    disp_data();
    EXPECT_EQ(notes_changed, 0);
    EXPECT_EQ(quit_note(), "");
}

}  // namespace
