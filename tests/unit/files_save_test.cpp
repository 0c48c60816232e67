// save_file: the proposed name, the name field, replacing a file safely, and the
// failures of a full disk, a failed write and a directory that cannot be written.
#include <cerrno>
#include <sys/stat.h>

#include "files/datafile.h"
#include "files_fixture.h"
#include "files_data.h"

namespace {

std::string table_of(int n)
{
    std::string recs;
    for (int i = 0; i < n; i++)
        recs += day_record(1 + i % 28, i % 60, 60 + i);
    return recs;
}

class SaveFile : public DialogTest {
protected:
    std::string hdr = make_header(HdrSpec{.min = "60", .max = "309", .avg = "184"});
    void download(int n)
    {
        load_table(hdr, table_of(n));
        memcpy(file_name, "            ", 13);       // as after a download
        buff_status = BUFF_DOWNLOADED;
    }
    // The name field: window rows 4-20, columns 15-65; the field at row 5, column 20.
    static std::string field(size_t shot) { return at(hl_wait_shots()[shot], 10, 36, 8); }
};

TEST_F(SaveFile, FilesAreTheHeaderAndTheTableByteForByte)
{
    for (int n : {0, 250}) {
        SCOPED_TRACE(n);
        std::filesystem::remove("GL051993.DAT");
        download(n);
        keys({HK_ENTER});
        save_file();
        std::string want = hdr + table_of(n);
        EXPECT_EQ(want.size(), n ? 18595u : 345u);
        EXPECT_EQ(get("GL051993.DAT"), want);
        EXPECT_EQ(buff_status, BUFF_SAVED);
        EXPECT_STREQ(file_name, "GL051993.DAT");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"GL051993.DAT"});
}

TEST_F(SaveFile, ProposesTheMeterDateAndThenTheFilesOwnName)
{
    HdrSpec day_first;
    day_first.date = "19/05/93";
    day_first.day_first = true;
    hdr = make_header(day_first);
    download(3);
    keys({HK_ENTER});
    save_file();
    ASSERT_FALSE(hl_wait_shots().empty());
    EXPECT_EQ(field(0), "GL190593");
    EXPECT_TRUE(exists("GL190593.DAT"));
    EXPECT_EQ(at(hl_wait_shots()[0], 4, 27, 26), "  Save Data to Disk File  ");

    // Saved once, the next save proposes the file's name.
    hl_forget_wait_shots();
    keys({HK_ESC});
    save_file();
    EXPECT_EQ(field(0), "GL190593");
}

TEST_F(SaveFile, TypedNamesBecomeDosNames)
{
    struct { const char *typed; const char *file; const char *name; } cases[] = {
        {"diary   ", "DIARY.DAT", "DIARY   .DAT"},
        {"[X]     ", "{X}.DAT", "{X}     .DAT"},
        // Every refused key is ignored, so OK lands at the start of the field.
        {".*?:\\|/,;+=<>\"OK      ", "OK.DAT", "OK      .DAT"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.typed);
        download(2);
        type(c.typed);
        hl_key(HK_ENTER);
        save_file();
        EXPECT_TRUE(exists(c.file));
        EXPECT_STREQ(file_name, c.name);
        EXPECT_EQ(buff_status, BUFF_SAVED);
        EXPECT_EQ(get(c.file), hdr + table_of(2));
    }
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(SaveFile, ExistingFileReplacedAfterTheQuestion)
{
    put("OLD.DAT", "old contents");
    download(5);
    type("OLD     ");
    hl_key(HK_ENTER);
    hl_key('y');                       // any key: overwrite
    save_file();
    EXPECT_TRUE(hl_shown("File Name already exists"));
    EXPECT_TRUE(hl_shown("Press any key to overwrite file"));
    EXPECT_EQ(get("OLD.DAT"), hdr + table_of(5));
    EXPECT_EQ(entries(), std::vector<std::string>{"OLD.DAT"});   // no temporary left
    EXPECT_EQ(buff_status, BUFF_SAVED);
}

TEST_F(SaveFile, EscapeOnTheQuestionGoesBackToTheField)
{
    put("OLD.DAT", "old contents");
    download(5);
    type("OLD     ");
    hl_key(HK_ENTER);
    hl_key(HK_ESC);
    type("NEW     ");
    hl_key(HK_ENTER);
    save_file();
    // The field came back with the typed name in it.
    size_t back = 8 + 1 + 1;                            // 8 keys, Enter, the question
    ASSERT_GT(hl_wait_shots().size(), back);
    EXPECT_EQ(field(back), "OLD     ");
    EXPECT_EQ(get("OLD.DAT"), "old contents");
    EXPECT_EQ(get("NEW.DAT"), hdr + table_of(5));
    EXPECT_STREQ(file_name, "NEW     .DAT");
}

TEST_F(SaveFile, EscapeInTheFieldSavesNothing)
{
    download(5);
    type("DIARY   ");
    hl_key(HK_ESC);
    save_file();
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
    EXPECT_STREQ(file_name, "            ");           // still the download's
}

TEST_F(SaveFile, NothingToSave)
{
    buff_status = BUFF_EMPTY;
    keys({HK_ENTER});
    save_file();
    EXPECT_TRUE(hl_wait_shots().empty());
    EXPECT_TRUE(entries().empty());
}

// The disk holds `budget` more bytes of writes.
size_t budget;
int disk_fills(int op, size_t *n)
{
    if (op != DF_WRITE)
        return 0;
    size_t want = *n;
    *n = std::min(want, budget);
    budget -= *n;
    return *n < want ? ENOSPC : 0;
}

TEST_F(SaveFile, DiskFillingUpKeepsTheOldFile)
{
    put("OLD.DAT", "old contents");
    for (size_t room : {size_t(0), size_t(200), size_t(1000)}) {   // header or table cut
        SCOPED_TRACE(room);
        download(250);
        budget = room;
        dos_fault = disk_fills;
        type("OLD     ");
        hl_key(HK_ENTER);
        hl_key(HK_ENTER);         // overwrite
        hl_key(HK_ENTER);         // the error box
        save_file();
        dos_fault = nullptr;
        EXPECT_TRUE(hl_shown("Error - No room left on disk"));
        EXPECT_TRUE(hl_shown("Data has not been saved !"));
        EXPECT_EQ(get("OLD.DAT"), "old contents");
        EXPECT_EQ(entries(), std::vector<std::string>{"OLD.DAT"});
        EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
        hl_forget_wait_shots();
    }
}

TEST_F(SaveFile, DiskFillingUpLeavesNoNewFile)
{
    download(250);
    budget = 5000;
    dos_fault = disk_fills;
    keys({HK_ENTER, HK_ENTER});
    save_file();
    EXPECT_TRUE(hl_shown("Error - No room left on disk"));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
}

int write_fails(int op, size_t *n)
{
    if (op != DF_WRITE)
        return 0;
    *n = 0;
    return EIO;
}
int cancel_crit(int, int) { return 0; }

TEST_F(SaveFile, WriteFailureIsReportedAndTheFileRemoved)
{
    download(10);
    dos_fault = write_fails;
    crit_hook = cancel_crit;
    keys({HK_ENTER, HK_ENTER});
    save_file();
    EXPECT_TRUE(hl_shown("Error - Unable to write data to disk"));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
}

int create_error;                   // what creating a file in the directory fails with
int create_fails(int op, size_t *)
{
    return op == DF_CREATE || op == DF_TEMP ? create_error : 0;
}
int crit_calls;
int count_crit(int, int) { crit_calls++; return 0; }

// A directory that cannot be written or has no room left for a new entry: the question
// of a file that cannot be opened, no critical error first.
TEST_F(SaveFile, DirectoryThatCannotBeWrittenIsAnOrdinaryError)
{
    for (int err : {EACCES, ENOSPC}) {
        SCOPED_TRACE(strerror(err));
        create_error = err;
        dos_fault = create_fails;
        crit_calls = 0;
        crit_hook = count_crit;
        // A new name: the retry question; a key goes back to the field, Escape ends.
        download(3);
        keys({HK_ENTER, HK_ENTER, HK_ENTER, HK_ESC});
        save_file();
        EXPECT_TRUE(hl_shown("Error Opening File"));
        EXPECT_TRUE(hl_shown("Press any key to retry"));
        EXPECT_EQ(crit_calls, 0);
        EXPECT_EQ(hl_auto_escapes(), 0);
        EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
        EXPECT_TRUE(entries().empty());
        hl_forget_wait_shots();
    }
    crit_hook = nullptr;
}

int no_temp_file(int op, size_t *)
{
    return op == DF_TEMP ? EACCES : 0;
}

TEST_F(SaveFile, OverwriteWithoutATemporaryFile)
{
    // No temporary file can be made beside it: the old file itself is truncated and
    // written, as a plain overwrite does.
    put("OLD.DAT", "old contents");
    download(3);
    dos_fault = no_temp_file;
    type("OLD     ");
    hl_keys({HK_ENTER, HK_ENTER});
    save_file();
    EXPECT_EQ(get("OLD.DAT"), hdr + table_of(3));
    EXPECT_EQ(buff_status, BUFF_SAVED);
    EXPECT_FALSE(hl_shown("Error Opening File"));
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(SaveFile, ReadOnlyFileIsNotReplacedAndTheSaveSaysSo)
{
    // The overwrite cannot open the file: nothing is written, and the same question as
    // for a new file that cannot be created says so. A key goes back to the name field
    // (the name still in it), Escape there ends the dialog; nothing is saved.
    put("OLD.DAT", "old contents");
    chmod("OLD.DAT", 0444);
    download(3);
    type("OLD     ");
    hl_keys({HK_ENTER, HK_ENTER});
    hl_keys({HK_ENTER, HK_ESC});
    save_file();
    EXPECT_TRUE(hl_shown("File Name already exists"));
    // The waits: 8 keys and Enter in the field, the question, the box, the field again.
    ASSERT_EQ(hl_wait_shots().size(), 12u);
    const auto &box = hl_wait_shots()[10];
    EXPECT_EQ(at(box, 7, 19, 1), "\xDA");
    EXPECT_EQ(at(box, 14, 61, 1), "\xD9");
    EXPECT_NE(box[9].find("Error Opening File"), std::string::npos);
    EXPECT_NE(box[11].find("Press any key to retry"), std::string::npos);
    EXPECT_NE(box[12].find("or Escape to cancel"), std::string::npos);
    EXPECT_EQ(field(11), "OLD     ");
    EXPECT_FALSE(hl_shown("Data has not been saved !"));
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_EQ(get("OLD.DAT"), "old contents");
    EXPECT_EQ(entries(), std::vector<std::string>{"OLD.DAT"});
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
}

}  // namespace
