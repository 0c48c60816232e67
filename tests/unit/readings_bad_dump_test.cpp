// Dumps the processing must refuse or survive: a header line that fails its checksum
// (the red box, state 0, nothing changed), garbage, and the inputs kept from fuzzing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "dump_builder.h"

using namespace dump_test;

namespace {

// A table and header that a refused dump must leave as they were.
void fill_old_table(void)
{
    memset(header, 'h', HDR_TEXT);
    header[HDR_TEXT] = header[HDR_TEXT + 1] = 0;
    memset(disp_buff, 'r', 2 * REC_LEN);
    disp_buff[2 * REC_LEN] = 0;
    num_recs = 2;
}

// The rules every built table keeps, whatever the dump held.
void expect_well_formed(void)
{
    ASSERT_TRUE(buff_status == BUFF_EMPTY || buff_status == BUFF_DOWNLOADED);
    if (buff_status == BUFF_EMPTY)
        return;
    EXPECT_EQ(strlen(header), (size_t)HDR_TEXT);
    EXPECT_EQ(std::string(header + 203, 4), "\r\n\r\n");
    ASSERT_LE(num_recs, MAX_RECS);
    for (int i = 0; i < num_recs; i++) {
        const char *r = disp_buff + i * REC_LEN;
        ASSERT_EQ(memchr(r, 0, REC_LEN), nullptr) << "record " << i;
        ASSERT_EQ(std::string(r + 71, 2), "\r\n") << "record " << i;
    }
    EXPECT_EQ(disp_buff[num_recs * REC_LEN], 0);
}

// Loads an input in the fuzz form: byte 0 rec_trap, 80 bytes of clock reply, the dump.
void load_fuzz_input(const std::string &in)
{
    ASSERT_FALSE(in.empty());
    rec_trap = (uint8_t)in[0];
    memset(msg_buff, ' ', sizeof msg_buff);
    size_t m = std::min(in.size() - 1, sizeof msg_buff);
    memcpy(msg_buff, in.data() + 1, m);
    std::string d = in.substr(1 + m);
    size_t n = std::min(d.size(), sizeof dump_buff);
    memcpy(dump_buff, d.data(), n);
    if (n < sizeof dump_buff)
        dump_buff[n] = 0;
}

} // namespace

TEST(BadDump, HeaderChecksumFailureShowsTheBoxAndChangesNothing)
{
    std::string reading = reading_line(Rd{ " 100" });
    struct { const char *name; std::string dump; } cases[] = {
        { "wrong checksum digits", with_bad_tail(std::string(74, ' ')) + reading },
        { "no carriage return in 88 characters", std::string(120, 'x') + "\r\n" + reading },
        { "empty dump", "" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        headless_start();
        fill_old_table();
        set_clock_reply();
        set_patient();
        load_dump(c.dump, 2);

        std::vector<std::string> box;
        unsigned char attr = 0;
        int srow = -1, scol = -1, erow = -1, ecol = -1;
        hl_on_wait([&] {
            for (int r = 0; r < 6; r++)
                box.push_back(hl_window_row(r));
            attr = hl_attr(8, 23);
            srow = _wrec->srow, scol = _wrec->scol, erow = _wrec->erow, ecol = _wrec->ecol;
        });
        hl_key(hl_code('x'));
        buff_status = BUFF_DOWNLOADED;
        proc_data();

        EXPECT_EQ(buff_status, BUFF_EMPTY);
        EXPECT_EQ(hl_bells(), 1);
        EXPECT_EQ(hl_auto_escapes(), 0);
        EXPECT_EQ(_wrec, nullptr);                      // the box is closed again
        EXPECT_EQ(std::vector<int>({ srow, scol, erow, ecol }), std::vector<int>({ 7, 22, 14, 58 }));
        EXPECT_EQ(attr, 0x4F);
        ASSERT_EQ(box.size(), 6u);
        // Centred in the 35 columns inside the border.
        EXPECT_EQ(box[1], std::string(2, ' ') + "Error - Invalid Download Header" + std::string(2, ' '));
        EXPECT_EQ(box[2], std::string(6, ' ') + "Data has not been read" + std::string(7, ' '));
        EXPECT_EQ(box[4], std::string(5, ' ') + "Press any key to continue" + std::string(5, ' '));
        EXPECT_EQ(std::string(header, HDR_TEXT), std::string(HDR_TEXT, 'h'));
        EXPECT_EQ(std::string(disp_buff, 2 * REC_LEN), std::string(2 * REC_LEN, 'r'));
        EXPECT_EQ(num_recs, 2);
    }
}

TEST(BadDump, GarbageNeverBreaksTheTable)
{
    // A fixed pseudo-random stream cut into dumps of every kind: mostly refused headers,
    // some built on a valid header followed by noise, quotes and high bytes.
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (unsigned char)(seed >> 16); };
    const char alphabet[] = "\"\"\"\",,  P!C?H\r\n0123456789.\x80\xB3\xFF";
    int built = 0;
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        headless_start();
        std::string d = round % 2 ? header_line(Hdr{}) : "";
        int len = next() * 4;
        for (int i = 0; i < len; i++) {
            unsigned char c = next();
            d += c % 3 ? alphabet[c % (sizeof alphabet - 1)] : (char)(c | 1);
        }
        set_clock_reply();
        set_patient();
        load_dump(d, next());
        buff_status = BUFF_DOWNLOADED;
        proc_data();
        expect_well_formed();
        built += buff_status == BUFF_DOWNLOADED && num_recs > 0;
    }
    EXPECT_GT(built, 50);                               // the noise did reach the parser
}

TEST(BadDump, KeptFuzzInputsReplay)
{
    std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "regressions";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (auto &e : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream f(e.path(), std::ios::binary);
        std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        headless_start();
        load_fuzz_input(in);
        set_patient();
        buff_status = BUFF_DOWNLOADED;
        proc_data();
        expect_well_formed();
        replayed++;
    }
    EXPECT_GT(replayed, 0);
}

TEST(BadDump, FullBufferWithoutTerminatorIsReadOnlyToItsLastByte)
{
    // Lines with a long day text (cut to 3 columns in the record) fill dump_buff to its
    // last byte with no zero byte anywhere: every whole line is built, and the line cut
    // by the buffer's end becomes one more record, marked INV, read no further.
    Rd r{ " 100" };
    r.day = "MONDAYXXXXXX";
    std::string line = reading_line(r);
    Hdr h;
    h.count = 250;
    std::string d = header_line(h);
    while (d.size() < sizeof dump_buff)
        d += line;
    headless_start();
    set_clock_reply();
    set_patient();
    memcpy(dump_buff, d.data(), sizeof dump_buff);
    rec_trap = 251;
    buff_status = BUFF_DOWNLOADED;
    proc_data();
    expect_well_formed();
    size_t room = sizeof dump_buff - 1 - header_line(h).size();
    size_t whole = room / line.size();
    ASSERT_NE(room % line.size(), 0u);
    ASSERT_EQ(num_recs, whole + 1);
    EXPECT_EQ(std::string(disp_buff + (whole - 1) * REC_LEN, 5), "MON  ");
    EXPECT_EQ(std::string(disp_buff + (whole - 1) * REC_LEN + 46, 3), "   ");
    EXPECT_EQ(std::string(disp_buff + whole * REC_LEN + 46, 3), "INV");
}
