// The last word after Ctrl-C, SIGTERM or a hang-up: what was not saved, by table state,
// and the count of appended readings that an append leaves for it.
#include "files/datafile.h"
#include "files_fixture.h"
#include "files_data.h"
#include "shell/shell.h"

namespace {

std::string note(void)
{
    char text[200];
    int len = quit_note_text(text, sizeof text);
    EXPECT_EQ(len, (int)strlen(text));
    return text;
}

TEST(QuitNote, SaysWhatWasNotSavedByState)
{
    struct {
        int state, recs, appended, clear;
        const char *text;
    } cases[] = {
        {BUFF_EMPTY, 0, 0, 0, ""},
        {BUFF_DOWNLOADED, 12, 0, 0,
         "glymark: 12 downloaded readings were not saved; the METER still holds them\n"},
        {BUFF_DOWNLOADED, 1, 0, 0,
         "glymark: 1 downloaded reading was not saved; the METER still holds it\n"},
        {BUFF_DOWNLOADED, 0, 0, 0, ""},              // an empty download loses nothing
        {BUFF_SAVED, 40, 0, 0, ""},
        {BUFF_READ, 40, 0, 0, ""},
        // An append that merged nothing (no file chosen): the table is the download.
        {BUFF_APPENDED, 7, 0, 0,
         "glymark: 7 downloaded readings were not saved; the METER still holds them\n"},
        {BUFF_APPENDED, 30, 5, 1,
         "glymark: 5 readings appended to DIARY.DAT were not saved; the METER still holds "
         "them\n"},
        {BUFF_APPENDED_CUT, 250, 10, 0,
         "glymark: 10 readings appended to DIARY.DAT were not saved; the METER still holds "
         "them\n"},
        {BUFF_SAVED, 30, 5, 1,
         "glymark: METER data has been appended to a disk file; clear the METER memory to "
         "prevent duplicate data\n"},
        {BUFF_READ, 30, 5, 1, ""},
    };
    memcpy(file_name, "DIARY   .DAT", 13);
    for (auto &c : cases) {
        SCOPED_TRACE(c.state * 1000 + c.recs);
        buff_status = (uint16_t)c.state;
        num_recs = (uint16_t)c.recs;
        append_recs = (uint16_t)c.appended;
        clear_flag = (int16_t)c.clear;
        EXPECT_EQ(note(), c.text);
    }
    clear_flag = 0;
}

TEST(QuitNote, CutToTheBufferAndEnded)
{
    buff_status = BUFF_DOWNLOADED;
    num_recs = 250;
    char text[16];
    memset(text, 'x', sizeof text);
    EXPECT_EQ(quit_note_text(text, sizeof text), 15);
    EXPECT_STREQ(text, "glymark: 250 do");
    EXPECT_EQ(quit_note_text(text, 1), 0);
    EXPECT_STREQ(text, "");
}

// During the append the counts stay right for the note: the download's count while
// the file's boxes wait, the new readings once they are merged.
std::vector<std::string> notes;                        // the note at each wait for a key
// The headless console underneath, installed by the fixture before this wraps it.
const ConsoleOps *base_console;
bool noting_poll(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms != 0)
        notes.push_back(note());
    return base_console->poll_event(ev, timeout_ms);
}
void base_flush(void) { base_console->flush(); }
void base_bell(void) { base_console->bell(); }
const ConsoleOps noting = {base_flush, noting_poll, base_bell, false};

class QuitNoteAppend : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        base_console = console;
        console_use(&noting);
        notes.clear();
    }
};

TEST_F(QuitNoteAppend, CountsFollowTheAppend)
{
    HdrSpec hs{.min = "95", .max = "250", .avg = "120"};
    std::string stored = day_record(10, 0, 100) + day_record(9, 0, 100);
    std::string dl = day_record(12, 0, 110) + day_record(11, 0, 120) + day_record(10, 0, 100);
    load_table(make_header(hs), dl);
    buff_status = BUFF_DOWNLOADED;
    clear_flag = 0;
    append_recs = 99;                                   // left from an earlier append
    const std::string three = "glymark: 3 downloaded readings were not saved; the METER "
                              "still holds them\n";

    // A file made in mmol/L: the configuration box waits with the file's header read.
    put("DIARY.DAT", make_header(HdrSpec{.mmol = true}) + stored);
    keys({HK_ENTER, HK_ENTER});
    append_data();
    ASSERT_TRUE(hl_shown("Error - METER configuration"));
    ASSERT_EQ(notes.size(), 2u);                        // the list, the box
    EXPECT_EQ(notes[1], three);
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
    EXPECT_EQ(note(), three);

    // Appended: two new readings (the third has the stored newest's time).
    put("DIARY.DAT", make_header(hs) + stored);
    keys({HK_ENTER});
    append_data();
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_EQ(clear_flag, 1);
    EXPECT_EQ(append_recs, 2);
    EXPECT_EQ(num_recs, 4);
    EXPECT_EQ(note(), "glymark: 2 readings appended to DIARY.DAT were not saved; the "
                      "METER still holds them\n");
    clear_flag = 0;
}

}  // namespace
