// read_file: the list of data files, the choice, loading and its failures, and the
// append form that only looks at the header and the newest record.
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "files/datafile.h"
#include "files_fixture.h"
#include "files_data.h"

namespace {

// Builds n records back to back, as they follow the header in a file. The first argument wraps
// after 28 and the second after 60, while the third keeps rising, so records stay distinguishable:
// i = 28 gives day_record(1, 28, 98).
std::string recs_of(int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += day_record(1 + i % 28, i % 60, 70 + i);
    return r;
}

class ReadFile : public DialogTest {
protected:
    // The buffer as the program starts: nothing downloaded or read (the append tests
    // leave state 4 behind).
    void SetUp() override
    {
        DialogTest::SetUp();
        buff_status = 0;
    }
    // Its figures differ from those of a default HdrSpec, so the append test can tell the file's
    // header from the one already in memory.
    std::string hdr = make_header(HdrSpec{.min = "70", .max = "99", .avg = "80"});
    // Files named F001 ... in the order the directory gives them back.
    std::vector<std::string> make_files(int n)
    {
        // File i gets i % 5 records, so every fifth file is a header alone; such a file must be
        // listed and loaded like the others.
        for (int i = 1; i <= n; i++) {
            char name[16];
            snprintf(name, sizeof name, "F%03d.DAT", i);
            put(name, hdr + recs_of(i % 5));
        }
        std::vector<std::string> order;
        DIR *d = opendir(".");
        // The directory's order is neither sorted nor the order of creation, so the tests compare
        // against what readdir returns. The F test also passes over the entries "." and "..".
        while (dirent *e = readdir(d))
            if (e->d_name[0] == 'F')
                order.push_back(std::string(e->d_name).substr(0, 4));
        closedir(d);
        return order;
    }
    // The list: item row r (1-20), column c (0, 10 ...) inside the full-screen window.
    static std::string item(int r, int c) { return at(hl_wait_shots()[0], r + 1, c + 1, 8); }
};

TEST_F(ReadFile, TwentyFivefilesInTwoColumns)
{
    auto order = make_files(25);
    keys({HK_ESC});
    read_file();
    ASSERT_EQ(hl_wait_shots().size(), 1u);
    // Entries run down a column of 20 before the next one starts 10 columns further right: i = 24
    // is row 5, column 10.
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(item(1 + i % 20, 10 * (i / 20)), order[(size_t)i] + "    ") << i;
    EXPECT_EQ(item(6, 10), "        ");               // the second column ends after 5
    EXPECT_EQ(at(hl_wait_shots()[0], 0, 28, 24), "  Read METER Data File  ");
    EXPECT_EQ(handle, 0);
}

TEST_F(ReadFile, AtMost160Listed)
{
    auto order = make_files(161);
    keys({HK_ESC});
    read_file();
    ASSERT_EQ(hl_wait_shots().size(), 1u);
    // 160 entries are 8 columns of 20 rows. The 161st name is then searched for over the whole
    // screen, wherever it might have been drawn.
    for (int i = 0; i < 160; i++)
        ASSERT_EQ(item(1 + i % 20, 10 * (i / 20)), order[(size_t)i] + "    ") << i;
    std::string all;
    for (auto &row : hl_wait_shots()[0])
        all += row;
    EXPECT_EQ(all.find(order[160]), std::string::npos);
}

TEST_F(ReadFile, EveryEntryLoadsItsOwnFile)
{
    // Entries 97-122 would share values with 65-90 if values were plain numbers.
    auto order = make_files(130);
    for (int entry : {1, 66, 98, 122, 130}) {
        SCOPED_TRACE(entry);
        // Keys left over from the previous pass would shift the selection.
        hl_drop_script();
        // The first entry is already selected, so entry n takes n - 1 presses; order counts from
        // 0, hence entry - 1 below.
        for (int i = 1; i < entry; i++)
            hl_key(HK_DOWN);
        hl_key(HK_ENTER);
        // Reset on each pass, or the BUFF_READ of the previous load would satisfy the check.
        buff_status = BUFF_EMPTY;
        read_file();
        EXPECT_EQ(std::string(file_name, 4), order[(size_t)entry - 1]);
        EXPECT_EQ(buff_status, BUFF_READ);
    }
}

TEST_F(ReadFile, TypingDoesNotJumpToAnEntry)
{
    auto order = make_files(100);
    keys({'A', 'b', HK_ENTER});          // 65, 98: no jump, first entry loads
    read_file();
    EXPECT_EQ(std::string(file_name, 4), order[0]);
}

TEST_F(ReadFile, LoadsHeaderAndRecords)
{
    // The partial case has 2 * 73 + 30 = 176 bytes after the header: two records are counted, but
    // all 176 bytes must reach the table.
    struct { const char *what; std::string bytes; int recs; } cases[] = {
        {"no readings", hdr, 0},
        {"250 readings", hdr + recs_of(250), 250},
        {"a partial record", hdr + recs_of(2) + std::string(30, 'p'), 2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        put("DIARY.DAT", c.bytes);
        // With no zero bytes left in the buffer, the text can end in the right place only if the
        // load writes its own terminator.
        memset(disp_buff, 'z', sizeof disp_buff);
        buff_status = BUFF_EMPTY;
        keys({HK_ENTER});
        read_file();
        EXPECT_EQ(buff_status, BUFF_READ);
        EXPECT_EQ(num_recs, c.recs);
        EXPECT_EQ(std::string(header, 345), hdr);
        EXPECT_EQ(header[345], 0);
        EXPECT_EQ(header[346], 0);
        // The table text is everything after the header, then a zero byte.
        EXPECT_EQ(std::string(disp_buff), c.bytes.substr(345));
        EXPECT_STREQ(file_name, "DIARY   .DAT");
        EXPECT_TRUE(hl_shown("Select file name to read or Escape to cancel"));
        // The confirmation stands on window row 22 during the one-second pause.
        EXPECT_TRUE(hl_seen_at(23, -1, "Data file read complete"));
        EXPECT_EQ(handle, 0);
        // Otherwise the confirmation from this pass could satisfy the check in the next.
        hl_forget_flush_shots();
    }
}

TEST_F(ReadFile, LowerCaseFileListedAndLoaded)
{
    // The name is lower case on disk, but the list must show it in upper case.
    put("diary.dat", hdr + recs_of(3));
    keys({HK_ENTER});
    read_file();
    EXPECT_EQ(item(1, 0), "DIARY   ");
    EXPECT_EQ(buff_status, BUFF_READ);
    EXPECT_EQ(num_recs, 3);
}

TEST_F(ReadFile, FailuresLeaveTheStateAlone)
{
    std::string bad_mark = hdr;
    bad_mark[2] = 'X';
    std::string no_max = hdr;
    no_max[172] = ' ';
    std::string no_dash = hdr;
    no_dash[273] = '=';
    // The sizes sit at the limits: 344 bytes is one short of a header, and 18252 is two more than
    // 250 records of 73 bytes.
    struct { const char *what; std::string bytes; mode_t mode; const char *msg; } cases[] = {
        {"read-only", hdr, 0444, "Error - Unable to open file"},
        {"short header", hdr.substr(0, 344), 0644, "Error - Unable to read data from disk"},
        {"record part fills the table", hdr + std::string(18252, 'r'), 0644,
         "Error - Unable to read data from disk"},
        {"no D", bad_mark, 0644, "Error - Invalid file format"},
        {"no M", no_max, 0644, "Error - Invalid file format"},
        {"no dash", no_dash, 0644, "Error - Invalid file format"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves the file with mode 0444, which could stop put from writing the
        // next one over it.
        std::filesystem::remove("X.DAT");
        put("X.DAT", c.bytes);
        chmod("X.DAT", c.mode);
        // Several cases expect the same message, so an earlier pass's screens must not count for
        // this one.
        hl_forget_wait_shots();
        buff_status = BUFF_DOWNLOADED;
        // The first Enter chooses the file and the second answers the error box.
        keys({HK_ENTER, HK_ENTER});
        read_file();
        EXPECT_TRUE(hl_shown(c.msg));
        // The box: rows 7-14, columns 21-59; the message centred on its row 1.
        EXPECT_EQ(at(hl_wait_shots().back(), 7, 21, 1), "\xDA");
        EXPECT_EQ(at(hl_wait_shots().back(), 14, 59, 1), "\xD9");
        EXPECT_NE(hl_wait_shots().back()[9].find(c.msg), std::string::npos);
        EXPECT_NE(hl_wait_shots().back()[12].find("Press any key to continue"), std::string::npos);
        EXPECT_FALSE(hl_seen_at(23, -1, "Data file read complete"));
        EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(hl_auto_escapes(), 0);
    }
}

TEST_F(ReadFile, NoDataFiles)
{
    put("NOTES.TXT", "x");
    buff_status = BUFF_EMPTY;
    keys({HK_ENTER});
    read_file();
    EXPECT_TRUE(hl_shown("No METER data files found"));
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(buff_status, BUFF_EMPTY);
}

// Appending needs the file left open and positioned just past the 345-byte header, with its record
// count and the start of its first record in memory, while the downloaded table stays untouched.
TEST_F(ReadFile, AppendFormKeepsTheFileOpenAtItsFirstRecord)
{
    std::string recs = recs_of(4);
    put("DIARY.DAT", hdr + recs);
    // Seven records here against four in the file: num_recs of 4 can then only come from the file.
    load_table(make_header(HdrSpec{}), recs_of(7));    // the download stays as it is
    std::string table(disp_buff);
    buff_status = BUFF_APPENDED;
    keys({HK_ENTER});
    read_file();
    EXPECT_TRUE(hl_shown("  Append METER Data to Disk File  "));
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos_seek(handle, 0, SEEK_CUR), 345);
    EXPECT_EQ(num_recs, 4);
    EXPECT_EQ(std::string(time_buff, 26), recs.substr(0, 26));
    EXPECT_EQ(std::string(header, 345), hdr);
    EXPECT_EQ(std::string(disp_buff), table);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    // read_file leaves the handle open on success in this form, so the test has to close it and
    // clear the shared variable.
    dos_close(handle);
    handle = 0;
}

TEST_F(ReadFile, AppendFormEscapeLeavesNoFileOpen)
{
    put("DIARY.DAT", hdr);
    buff_status = BUFF_APPENDED;
    // A stale nonzero value, so the 0 expected below shows that read_file clears it even when
    // nothing is chosen.
    handle = 99;
    keys({HK_ESC});
    read_file();
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
}

}  // namespace
