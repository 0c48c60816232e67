// The download flow and erasing, against a scripted meter on the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/port.h"
#include "fake_meter_test.h"
#include "readings/table.h"

namespace {

// A dump header announcing n readings, and reading lines (the flow only counts them).
std::string dump_header(int n)
{
    char b[64];
    snprintf(b, sizeof b, "P %03d,\"GLY123456\",\"MG/DL \" ", n);
    return fake::line_of(b);
}
std::string reading(int i)
{
    char b[64];
    snprintf(b, sizeof b, "P \"MON\",\"05/19/93\",\"08:%02d:00   \",\"   120 \", 00 ", i % 60);
    return fake::line_of(b);
}
std::string readings(int from, int to)
{
    std::string s;
    for (int i = from; i < to; i++) s += reading(i);
    return s;
}

class Download : public FakeMeterTest {
protected:
    void SetUp() override
    {
        FakeMeterTest::SetUp();
        comm_ok = 1;                     // the link is up: no connection set-up here
        fake::on("DMSL?", fake::line_of("DMSL?FR"));      // French: digit '2'
        fake::on("DMSL0", fake::line_of("DMSL0"));
        fake::on("DMSL2", fake::line_of("DMSL2"));
        fake::on("DMF", fake::line_of("DMFMON   05/19/93   10:20:30 AM"));
        fake::on("DMZ", fake::line_of("DMZ"));
    }
    void dump(std::vector<fake::Piece> pieces) { fake::timed["DMP"] = std::move(pieces); }
};

// The counter: inside row 5, column 11 of the window at rows 6-16, columns 17-62,
// over the first two of the four blanks before "Readings Received".
constexpr int COUNT_ROW = 12, COUNT_COL = 29;

// A bordered window by its top row and its columns; texts are centred on its inside.
struct Win { int srow, scol, ecol; };
constexpr Win DL_WIN = { 6, 17, 62 };        // the download window
constexpr Win ERR_BOX = { 7, 22, 58 };       // timeout, empty meter, refused header
constexpr Win RETRY_BOX = { 8, 25, 55 };     // a failed exchange
constexpr Win PORTS_BOX = { 7, 13, 67 };     // no serial port
constexpr Win ERASE_WIN = { 8, 23, 57 };

// The first flushed screen with text centred on inside row wrow of the window, or -1:
// where it stood, and (compared with another) what came first.
int first_at(Win w, int wrow, const std::string &text)
{
    int width = w.ecol - w.scol - 1;
    size_t row = (size_t)(w.srow + 1 + wrow);
    size_t col = (size_t)(w.scol + 1 + width / 2) - text.size() / 2;
    const auto &shots = hl_flush_shots();
    for (size_t i = 0; i < shots.size(); i++)
        if (shots[i][row].compare(col, text.size(), text) == 0) return (int)i;
    return -1;
}
bool seen_in(Win w, int wrow, const std::string &text) { return first_at(w, wrow, text) >= 0; }

// Both shown, b not before a (a and b from first_at; one flush may show both).
::testing::AssertionResult in_order(int a, int b)
{
    if (a >= 0 && b >= a) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "first shown at screens " << a << " and " << b;
}

TEST_F(Download, CommandsGoInOrderAndTheLanguageComesBack)
{
    dump({ { 0, dump_header(3) + readings(0, 3) } });
    hl_key(HK_ENTER);                    // "Press any key to start"
    download_data();
    std::vector<std::string> want = { "DMSL?", "DMSL0", "DMF", "DMP", "DMSL2" };
    EXPECT_EQ(fake::log, want);
    EXPECT_TRUE(hl_seen_at(COUNT_ROW, COUNT_COL, "  4  Readings Received"));
    EXPECT_EQ(curr_lang_tag, '2');
}

TEST_F(Download, TwoHundredFiftyReadingsCountToTwoHundredFiftyOne)
{
    dump({ { 0, dump_header(250) + readings(0, 250) } });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(hl_seen_at(COUNT_ROW, COUNT_COL, "251  Readings Received"));
    EXPECT_FALSE(hl_seen("Error - Timeout on download"));
    EXPECT_EQ(fake::log.back(), "DMSL2");
}

TEST_F(Download, PauseOfMoreThanSeventyFiveTicksIsATimeout)
{
    // 80 ticks of silence after 100 readings.
    dump({ { 0, dump_header(250) + readings(0, 100) }, { 4400000, readings(100, 250) } });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(seen_in(ERR_BOX, 1, "Error - Timeout on download"));
    EXPECT_TRUE(seen_in(ERR_BOX, 2, "Data has not been read"));
    EXPECT_TRUE(seen_in(ERR_BOX, 4, "Press any key to continue"));
    // Then, in the download window, the failure.
    EXPECT_TRUE(in_order(first_at(ERR_BOX, 1, "Error - Timeout on download"),
                         first_at(DL_WIN, 2, "Error Downloading METER Data")));
    EXPECT_TRUE(seen_in(DL_WIN, 3, "Data has not been read"));
    EXPECT_TRUE(seen_in(DL_WIN, 6, "Press any key to continue"));
    EXPECT_TRUE(hl_seen_at(COUNT_ROW, COUNT_COL, "101"));
    EXPECT_FALSE(hl_seen_at(COUNT_ROW, COUNT_COL, "251"));
    EXPECT_EQ(buff_status, BUFF_EMPTY);
    EXPECT_EQ(fake::log.back(), "DMSL2");
}

// Silence is what times out, not the length of the transfer.
TEST_F(Download, SlowSteadyDumpDoesNotTimeOut)
{
    std::vector<fake::Piece> p = { { 0, dump_header(20) } };
    for (int i = 0; i < 20; i++) p.push_back({ 3800000, reading(i) });   // 69 ticks apart
    dump(p);
    hl_key(HK_ENTER);
    uint32_t t0 = bios_ticks();
    download_data();
    EXPECT_GT(ticks_since(t0), 20u * 69u);
    EXPECT_FALSE(hl_seen("Error - Timeout on download"));
    EXPECT_TRUE(hl_seen_at(COUNT_ROW, COUNT_COL, " 21  Readings Received"));
    EXPECT_TRUE(seen_in(DL_WIN, 3, "Download Complete"));
    EXPECT_TRUE(seen_in(DL_WIN, 5, "Processing Data - Please Wait"));
    EXPECT_TRUE(in_order(first_at(DL_WIN, 3, "Download Complete"),
                         first_at(DL_WIN, 3, "Processing Complete")));
}

TEST_F(Download, EmptyMeterSaysSo)
{
    dump({ { 0, dump_header(0) } });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(seen_in(ERR_BOX, 1, "No Meter data to download"));
    EXPECT_TRUE(seen_in(ERR_BOX, 4, "Press any key to continue"));
    EXPECT_FALSE(hl_seen("Download Complete"));
    EXPECT_TRUE(in_order(first_at(ERR_BOX, 1, "No Meter data to download"),
                         first_at(DL_WIN, 2, "Error Downloading METER Data")));
    EXPECT_TRUE(hl_seen_at(COUNT_ROW, COUNT_COL, "     Readings Received"));
    EXPECT_FALSE(hl_seen_at(COUNT_ROW, COUNT_COL, "  1  Readings Received"));   // no count
    EXPECT_EQ(buff_status, BUFF_EMPTY);
    EXPECT_EQ(fake::log.back(), "DMSL2");
}

TEST_F(Download, EscapeAtTheStartPromptStillRestoresTheLanguage)
{
    dump({ { 0, dump_header(3) + readings(0, 3) } });
    hl_key(HK_ESC);
    download_data();
    std::vector<std::string> want = { "DMSL?", "DMSL0", "DMSL2" };
    EXPECT_EQ(fake::log, want);
    // The language goes back under the status text (on the window's last inside row),
    // then the failure is shown.
    EXPECT_TRUE(in_order(first_at(DL_WIN, 8, "Reseting METER - Please Wait"),
                         first_at(DL_WIN, 2, "Error Downloading METER Data")));
    EXPECT_TRUE(seen_in(DL_WIN, 2, "Error Downloading METER Data"));
}

// A failed language query skips both the switch to English and the restore.
TEST_F(Download, FailedLanguageQuerySendsNothingElse)
{
    fake::script["DMSL?"] = { "" };
    hl_key(HK_ESC);                      // the retry box
    download_data();
    std::vector<std::string> want = { "DMSL?", "DMSL?", "DMSL?" };
    EXPECT_EQ(fake::log, want);
    EXPECT_TRUE(seen_in(RETRY_BOX, 1, "Receive timeout"));
    EXPECT_TRUE(in_order(first_at(RETRY_BOX, 1, "Receive timeout"),
                         first_at(DL_WIN, 2, "Error Downloading METER Data")));
    EXPECT_TRUE(seen_in(DL_WIN, 2, "Error Downloading METER Data"));
}

// Any key in the retry box tries three more times; the language is put back after.
TEST_F(Download, RetryBoxKeyTriesThreeMoreTimes)
{
    fake::script["DMF"] = { "", "", "", "", fake::line_of("DMFMON   05/19/93   10:20:30 AM") };
    dump({ { 0, dump_header(0) } });
    hl_keys({ HK_ENTER, HK_ENTER });     // start, then retry once
    download_data();
    int dmf = 0;
    for (const auto &c : fake::log) dmf += c == "DMF";
    EXPECT_EQ(dmf, 5);
    EXPECT_TRUE(seen_in(RETRY_BOX, 1, "Receive timeout"));
    EXPECT_TRUE(seen_in(RETRY_BOX, 3, "Hit any key to retry,"));
    EXPECT_TRUE(seen_in(RETRY_BOX, 4, "or Escape to cancel"));
    EXPECT_TRUE(in_order(first_at(RETRY_BOX, 3, "Hit any key to retry,"),
                         first_at(ERR_BOX, 1, "No Meter data to download")));
}

TEST_F(Download, NotConnectedAndNoMeterDoesNothing)
{
    comm_ok = 0;
    fake::ports_n = 0;
    hl_key(HK_ESC);
    download_data();
    EXPECT_TRUE(fake::log.empty());
    EXPECT_TRUE(seen_in(PORTS_BOX, 1, "Error - No serial communications ports detected"));
}

// The lines wanted come from the count at the header's second byte (blanks skipped)
// plus one for the header, kept in 8 bits.
TEST_F(Download, LinesWantedComeFromTheHeaderInEightBits)
{
    const struct { const char *count; int sent; uint8_t trap; bool empty_box; } cases[] = {
        { "  3", 3, 4, false },
        { "003", 3, 4, false },
        { "257", 1, 2, false },              // 258 in 8 bits
        { "256", 0, 1, true },               // 257 in 8 bits: taken for an empty meter
        { "511", 0, 0, false },              // 512 in 8 bits: nothing more is waited for
    };
    for (const auto &k : cases) {
        SetUp();
        std::string hdr = std::string("P") + k.count + ",\"GLY123456\"";
        dump({ { 0, fake::line_of(hdr) + readings(0, k.sent) } });
        // The language command at the end resets rec_trap; look while the dump is in.
        int trap = -1;
        hl_watch_flushes([&] { if (buff_select == 2) trap = rec_trap; });
        hl_key(HK_ENTER);
        download_data();
        EXPECT_EQ(trap, k.trap) << k.count;
        EXPECT_FALSE(hl_seen("Error - Timeout on download")) << k.count;
        EXPECT_EQ(seen_in(ERR_BOX, 1, "No Meter data to download"), k.empty_box) << k.count;
        EXPECT_EQ(hl_seen("No Meter data to download"), k.empty_box) << k.count;
        EXPECT_EQ(fake::log.back(), "DMSL2") << k.count;
    }
}

// A dump that proc_data refuses ends without "Processing Complete", in the error text.
TEST_F(Download, RefusedDumpEndsInTheErrorText)
{
    dump({ { 0, fake::line_of("P 002,\"GLY123456\"", 1) + readings(0, 2) } });
    hl_key(HK_ENTER);
    download_data();
    // In this order: the dump complete, its header refused, the failure.
    int complete = first_at(DL_WIN, 3, "Download Complete");
    int refused = first_at(ERR_BOX, 1, "Error - Invalid Download Header");
    int failed = first_at(DL_WIN, 2, "Error Downloading METER Data");
    EXPECT_TRUE(in_order(complete, refused));
    EXPECT_TRUE(in_order(refused, failed));
    EXPECT_TRUE(seen_in(ERR_BOX, 2, "Data has not been read"));
    EXPECT_FALSE(hl_seen("Processing Complete"));
    EXPECT_EQ(buff_status, BUFF_EMPTY);
    EXPECT_EQ(fake::log.back(), "DMSL2");
}

// Readings the meter sent that the table cannot hold are told with their numbers, in
// a box after "Processing Complete", before the data menu; a clean dump shows none.
TEST_F(Download, ReadingsNotReadAreToldWithTheirCount)
{
    const struct { const char *name; std::string wire; const char *line1, *line2; int recs; } cases[] = {
        { "more than announced", dump_header(3) + readings(0, 5),
          "METER announced 3, sent 5", "2 could not be read", 3 },
        { "a noise line in a reading's place",
          dump_header(3) + reading(0) + "#####~~~~~\r\n" + readings(1, 3),
          "METER announced 3 readings", "1 could not be read", 2 },
        { "clean", dump_header(3) + readings(0, 3), nullptr, nullptr, 3 },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        dump({ { 0, k.wire } });
        int recs = -1;
        hl_watch_flushes([&] { if (buff_status == BUFF_DOWNLOADED) recs = num_recs; });
        hl_key(HK_ENTER);                // "Press any key to start"
        hl_key(HK_ENTER);                // the box
        download_data();
        EXPECT_EQ(recs, k.recs);
        if (k.line1) {
            EXPECT_TRUE(seen_in(ERR_BOX, 1, k.line1));
            EXPECT_TRUE(seen_in(ERR_BOX, 2, k.line2));
            EXPECT_TRUE(seen_in(ERR_BOX, 4, "Press any key to continue"));
            EXPECT_TRUE(in_order(first_at(DL_WIN, 3, "Processing Complete"),
                                 first_at(ERR_BOX, 2, k.line2)));
        } else {
            EXPECT_FALSE(hl_seen("could not be read"));
        }
        EXPECT_EQ(fake::log.back(), "DMSL2");
    }
}

class Erase : public Download {};

TEST_F(Erase, EscapeAtEitherConfirmationSendsNothing)
{
    for (int at = 0; at < 2; at++) {
        fake::log.clear();
        clear_flag = 1;
        if (at == 0) hl_key(HK_ESC);
        else hl_keys({ HK_ENTER, HK_ESC });
        clear_memory();
        EXPECT_TRUE(fake::log.empty()) << at;
        EXPECT_EQ(clear_flag, 1) << at;
    }
    EXPECT_TRUE(seen_in(ERASE_WIN, 2, "You are about to erase the"));
    EXPECT_TRUE(seen_in(ERASE_WIN, 2, "Are you SURE you want to clear"));
    EXPECT_TRUE(seen_in(ERASE_WIN, 3, "the Meter data memory ?"));
    EXPECT_FALSE(hl_seen("Erasing METER Data Memory"));
}

TEST_F(Erase, ErasedAfterBothConfirmations)
{
    clear_flag = 1;
    hl_keys({ HK_ENTER, HK_ENTER });
    clear_memory();
    ASSERT_EQ(fake::log.size(), 1u);
    EXPECT_EQ(fake::log[0], "DMZ");
    EXPECT_EQ(clear_flag, 0);
    EXPECT_TRUE(in_order(first_at(ERASE_WIN, 3, "Erasing METER Data Memory"),
                         first_at(ERASE_WIN, 5, "Data Memory has been erased")));
    EXPECT_TRUE(seen_in(ERASE_WIN, 5, "Data Memory has been erased"));
}

TEST_F(Erase, FailedEraseLeavesTheFlag)
{
    fake::script["DMZ"] = { fake::line_of("DMZ", 1) };   // always a bad checksum
    clear_flag = 1;
    hl_keys({ HK_ENTER, HK_ENTER, HK_ESC });
    clear_memory();
    EXPECT_EQ(fake::log.size(), 3u);
    EXPECT_EQ(clear_flag, 1);
    EXPECT_TRUE(seen_in(RETRY_BOX, 1, "Checksum error"));
    EXPECT_TRUE(seen_in(ERASE_WIN, 3, "Erasing METER Data Memory"));
    EXPECT_FALSE(hl_seen("Data Memory has been erased"));
}

}  // namespace
