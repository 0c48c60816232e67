// append_data: which readings are new, the capacity warning, the refusals, the merged
// statistics, and the two mended cases (a file without records, a short read).
#include <cerrno>

#include "files/datafile.h"
#include "files_fixture.h"
#include "files_data.h"

namespace {

// Records newest first: day d of May 1993 at 08:00 for each day in `days`.
std::string days_recs(std::initializer_list<int> days, int value = 100)
{
    std::string r;
    for (int d : days)
        r += day_record(d, 0, value);
    return r;
}
std::string run_recs(int newest_day, int count, int minute_base = 0)
{
    std::string r;
    for (int i = 0; i < count; i++)        // one a minute, newest first, on one day
        r += day_record(newest_day, 59 - (minute_base + i) % 60, 100 + i % 50);
    return r;
}

class Append : public DialogTest {
protected:
    HdrSpec dl_spec{.min = "95", .max = "250", .avg = "120"};
    std::string file_recs, dl_recs;

    void file(const std::string &recs, HdrSpec hs = HdrSpec{.min = "102", .max = "99"})
    {
        file_recs = recs;
        put("DIARY.DAT", make_header(hs) + recs);
    }
    void download(const std::string &recs)
    {
        dl_recs = recs;
        load_table(make_header(dl_spec), recs);
        buff_status = BUFF_DOWNLOADED;
    }
    // The file is chosen; every box after it is answered with `then`.
    void run(std::initializer_list<uint16_t> then = {HK_ENTER})
    {
        keys({HK_ENTER});
        hl_keys(then);
        append_data();
    }
    std::string table() const { return std::string(disp_buff, (size_t)num_recs * REC_LEN); }
    void expect_refused(const char *msg)
    {
        EXPECT_TRUE(hl_shown(msg)) << msg;
        EXPECT_FALSE(hl_seen_at(11, -1, "Processing Complete"));
        EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
        EXPECT_EQ(table(), dl_recs);
        EXPECT_EQ(disp_buff[dl_recs.size()], 0);
        EXPECT_EQ(std::string(header, 345), make_header(dl_spec));
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(clear_flag, 0);
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        clear_flag = 0;
    }
};

TEST_F(Append, SameSecondReadingIsNotNew)
{
    file(days_recs({10, 9, 8}));
    download(days_recs({12, 11, 10, 9}));
    run();
    EXPECT_EQ(num_recs, 5);
    EXPECT_EQ(table(), days_recs({12, 11}) + file_recs);
    EXPECT_EQ(disp_buff[5 * REC_LEN], 0);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_EQ(clear_flag, 1);
    EXPECT_EQ(handle, 0);
}

TEST_F(Append, AllNewGoInFront)
{
    file(days_recs({5, 4}));
    download(days_recs({9, 8, 7}));
    run();
    EXPECT_EQ(table(), dl_recs + file_recs);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_EQ(clear_flag, 1);
    // During the closing pause the processing window (rows 5-16, columns 17-62) shows
    // its title, "Processing Complete" centred on its row 5 and the count at row 7,
    // column 4.
    EXPECT_TRUE(hl_seen_at(5, -1, "  Append METER Data  "));
    EXPECT_TRUE(hl_seen_at(11, -1, "Processing Complete"));
    EXPECT_TRUE(hl_seen_at(13, 22, "3 new readings have been appended"));
    // The merged header is the download's with merged MIN and MAX: 95 and 250.
    EXPECT_EQ(std::string(header, 160), make_header(dl_spec).substr(0, 160));
    EXPECT_EQ(std::string(header + 164, 4), " 95 ");
    EXPECT_EQ(std::string(header + 181, 4), " 250");
}

TEST_F(Append, FileWithRoomForTenOfFifteen)
{
    file(run_recs(10, 240));
    download(run_recs(20, 15));
    run({HK_ENTER, HK_ENTER});               // the warning, then done
    // The warning (rows 5-16, columns 15-65): the two counts at their rows and columns.
    bool warned = false;
    for (auto &shot : hl_wait_shots())
        if (at(shot, 9, 23, 34) == "15 new readings were received from") {
            warned = true;
            EXPECT_EQ(at(shot, 11, 32, 16), "only 10 readings");
            EXPECT_NE(shot[10].find("METER, but disk file has room for"), std::string::npos);
            EXPECT_NE(shot[13].find("Press any key to save the oldest readings"),
                      std::string::npos);
        }
    EXPECT_TRUE(warned);
    EXPECT_TRUE(hl_seen_at(13, 22, "10 new readings have been appended"));
    EXPECT_EQ(num_recs, 250);
    // The ten oldest new readings (download records 5-14) stand in front.
    EXPECT_EQ(table(), dl_recs.substr(5 * REC_LEN) + file_recs);
    EXPECT_EQ(buff_status, BUFF_APPENDED_CUT);
    EXPECT_EQ(clear_flag, 0);
}

TEST_F(Append, EscapeOnTheWarningRefuses)
{
    file(run_recs(10, 240));
    download(run_recs(20, 15));
    run({HK_ESC});
    expect_refused("only 10 readings");
}

TEST_F(Append, FullFile)
{
    file(run_recs(10, 250));
    download(days_recs({20}));
    run();
    expect_refused("Disk File Full - Unable");
}

TEST_F(Append, ConfigurationMustMatch)
{
    struct { const char *what; HdrSpec file_spec; } cases[] = {
        {"units", HdrSpec{.mmol = true}},
        {"date order", HdrSpec{.date = "19/05/93", .day_first = true}},
        {"clock", HdrSpec{.clock12 = false}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        hl_forget_wait_shots();
        file(days_recs({1}), c.file_spec);
        download(days_recs({9, 8}));
        run();
        expect_refused("parameters do not match those");
    }
}

TEST_F(Append, NoNewReadings)
{
    file(days_recs({10}));
    download(days_recs({10, 9}));
    run();
    expect_refused("Error - No new reading were");
}

TEST_F(Append, NoDownloadedReadings)
{
    file(days_recs({10}));
    download("");
    run();
    EXPECT_TRUE(hl_shown("Error - No readings were"));
    EXPECT_EQ(buff_status, BUFF_DOWNLOADED);
    EXPECT_EQ(num_recs, 0);
    EXPECT_EQ(handle, 0);
}

TEST_F(Append, NoFileChosenKeepsStateFour)
{
    file(days_recs({10}));
    download(days_recs({12}));
    keys({HK_ESC});
    append_data();
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_EQ(table(), dl_recs);
    EXPECT_EQ(handle, 0);
}

TEST_F(Append, MmolAverageOfTheMergedTable)
{
    dl_spec = HdrSpec{.mmol = true, .min = "5.0", .max = "12.3", .avg = "12.3"};
    file(make_record("05/01/93", "08:00:00", "AM", "  5.0"),
         HdrSpec{.mmol = true, .min = "5.0", .max = "5.0", .avg = "5.0"});
    download(make_record("05/02/93", "08:00:00", "AM", " 12.2") +
             make_record("05/02/93", "07:00:00", "AM", " 20.0", "CHK"));
    run();
    EXPECT_EQ(std::string(header + 197, 6), "  8.6 ");
    EXPECT_EQ(std::string(header + 164, 4), " 5.0");
    EXPECT_EQ(std::string(header + 181, 4), "12.3");
}

TEST_F(Append, FileWithoutRecordsTakesEveryReading)
{
    // Whatever an earlier append left in time_buff plays no part.
    memcpy(time_buff, "WED  12/31/99  11:59:59 PM", 26);
    file("");
    download(days_recs({3, 2, 1}));
    run();
    EXPECT_EQ(table(), dl_recs);
    EXPECT_EQ(buff_status, BUFF_APPENDED);
    EXPECT_EQ(clear_flag, 1);
}

// Fails the third read of the file: the records (the header and time_buff came first).
int reads;
int records_read_fails(int op, size_t *n)
{
    if (op != DF_READ || ++reads < 3)
        return 0;
    *n = 10;
    return EIO;
}
int cancel_crit(int, int) { return 0; }

TEST_F(Append, FailedReadOfTheStoredRecordsRefuses)
{
    file(days_recs({5, 4, 3}));
    download(days_recs({9, 8}));
    reads = 0;
    dos_fault = records_read_fails;
    crit_hook = cancel_crit;
    run({HK_ENTER});
    dos_fault = nullptr;
    expect_refused("Error - Unable to read data from disk");
}

TEST_F(Append, ShortRecordPartRefuses)
{
    // 345 + 73 + 60 bytes count as two records, but only one and a part are there.
    file(days_recs({5}) + std::string(60, 'p'));
    download(days_recs({9, 8}));
    run({HK_ENTER});
    expect_refused("Error - Unable to read data from disk");
}

}  // namespace
