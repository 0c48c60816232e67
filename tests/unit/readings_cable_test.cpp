// A real cable's deviations, byte by byte through the receive rules (new_handler) and
// dump processing (proc_data): every reading the meter sent is in the table as sent,
// in its place and marked INV when its own line was damaged, or counted in
// dump_unread. Each case is held against the table of the same dump received clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "link/port.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "dump_builder.h"

using namespace dump_test;

namespace {

constexpr int N = 6;                          // readings in the dump

std::vector<std::string> clean_lines(void)
{
    const char *values[N] = { " 120", " 95 ", " 180", " 133", " 101", " 77 " };
    Hdr h;
    h.count = N;
    std::vector<std::string> ls{ header_line(h) };
    for (int i = 0; i < N; i++) {
        Rd r{ values[i] };
        r.event = (char)('1' + i);
        r.time = i % 2 ? "09:00:00 PM" : "07:30:00 AM";
        ls.push_back(reading_line(r));
    }
    return ls;
}

std::string join(const std::vector<std::string> &ls)
{
    std::string d;
    for (const std::string &l : ls) d += l;
    return d;
}

// The bytes through new_handler as the download takes them, then proc_data.
void receive_and_process(const std::string &wire)
{
    buff_select = 2;
    rec_trap = N + 1;
    rec_msg = 0;
    rec_buff_ind = 0;
    dump_over = 0;
    memset(dump_buff, 0x55, sizeof dump_buff);
    for (unsigned char c : wire) new_handler(c, 0);
    dump_buff[rec_buff_ind] = 0;
    set_clock_reply();
    set_patient();
    buff_status = BUFF_DOWNLOADED;
    proc_data();
}

struct Result {
    std::string header, table;
    int lines, unread, over;
};

Result take(const std::string &wire)
{
    receive_and_process(wire);
    return Result{ std::string(header, HDR_TEXT), std::string(disp_buff, num_recs * REC_LEN),
                   rec_msg, dump_unread, dump_over };
}

std::string with_end(const std::string &l, const char *end) { return l.substr(0, l.size() - 2) + end; }

// The table with reading i marked INV, as a wrong checksum marks it.
std::string inv_at(std::string table, int i)
{
    table.replace(i * REC_LEN + REC_INV, 3, "INV");
    return table;
}

} // namespace

TEST(CableDump, EachDeviationKeepsEveryReading)
{
    headless_start();
    const std::vector<std::string> clean = clean_lines();
    const Result ref = take(join(clean));
    ASSERT_EQ(ref.lines, N + 1);
    ASSERT_EQ(ref.table.size(), (size_t)N * REC_LEN);
    ASSERT_EQ(ref.unread, 0);

    // The reference with reading 2 damaged on the wire: what a wrong checksum gives.
    std::vector<std::string> bad2 = clean;
    bad2[3] = with_bad_tail(bad2[3].substr(0, bad2[3].size() - 7));
    const Result ref_inv2 = take(join(bad2));
    ASSERT_EQ(ref_inv2.table, inv_at(ref.table, 2));

    struct Case {
        const char *name;
        std::string wire;
        int inv2;                             // reading 2: 0 as sent, 1 INV, 2 INV with
                                              // the text as it came (a byte lost)
    };
    auto each = [&](const char *end) {
        std::vector<std::string> ls = clean;
        for (auto &l : ls) l = with_end(l, end);
        return join(ls);
    };
    auto edit = [&](int line, auto f) {
        std::vector<std::string> ls = clean;
        f(ls[line]);
        return join(ls);
    };
    const Case cases[] = {
        { "cr_only", each("\r"), 0 },
        { "lf_only", each("\n"), 0 },
        { "cr_cr_lf", each("\r\r\n"), 0 },
        { "empty_lines", each("\r\n\r\n"), 0 },
        { "nul_inserted_in_reading", edit(3, [](std::string &l) { l.insert(12, 1, '\0'); }), 0 },
        { "nul_in_header", edit(0, [](std::string &l) { l.insert(20, 1, '\0'); }), 0 },
        { "control_byte_inserted", edit(3, [](std::string &l) { l.insert(30, 1, '\x1b'); }), 0 },
        { "nul_in_place_of_a_byte", edit(3, [](std::string &l) { l[12] = '\0'; }), 2 },
        { "stray_bytes_before_a_reading", edit(2, [](std::string &l) { l += "\xFF\xFE#"; }), 0 },
        { "stray_byte_between_cr_and_lf", edit(2, [](std::string &l) { l.insert(l.size() - 1, "@"); }), 0 },
        { "display_line_before_the_dump", "M\"T\r" + join(clean), 0 },
        { "whole_display_line_before", "D \"09:15 AM\"T\r" + join(clean), 0 },
        { "display_line_inside", edit(3, [](std::string &l) { l += "D \"SUN  5/19/96\"P\r"; }), 0 },
        { "tail_digit_changed", edit(3, [](std::string &l) {
              char &c = l[l.size() - 3]; c = c == '0' ? '1' : '0'; }), 1 },
        { "tail_digit_dropped", edit(3, [](std::string &l) { l.erase(l.size() - 4, 1); }), 1 },
        { "separator_dropped", edit(3, [](std::string &l) { l.erase(l.size() - 7, 1); }), 1 },
        { "lf_changed", edit(3, [](std::string &l) { l.back() = 'x'; }), 0 },
        { "lf_dropped", edit(3, [](std::string &l) { l.pop_back(); }), 0 },
        { "cr_dropped", edit(3, [](std::string &l) { l.erase(l.size() - 2, 1); }), 0 },
        { "cr_changed", edit(3, [](std::string &l) { l[l.size() - 2] = 'x'; }), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = take(c.wire);
        EXPECT_EQ(r.lines, N + 1);
        EXPECT_EQ(r.unread, 0);
        EXPECT_EQ(r.over, 0);
        EXPECT_EQ(r.header, c.inv2 ? ref_inv2.header : ref.header);
        if (c.inv2 == 2) {
            ASSERT_EQ(r.table.size(), ref.table.size());
            EXPECT_EQ(r.table.substr(0, 2 * REC_LEN), ref.table.substr(0, 2 * REC_LEN));
            EXPECT_EQ(r.table.substr(2 * REC_LEN + REC_INV, 3), "INV");
            EXPECT_EQ(r.table.substr(3 * REC_LEN), ref.table.substr(3 * REC_LEN));
        } else {
            EXPECT_EQ(r.table, c.inv2 ? ref_inv2.table : ref.table);
        }
    }
}

// What cannot be read is counted, never made into blank records.
TEST(CableDump, LinesThatHoldNoReadingAreCountedNotKept)
{
    headless_start();
    const std::vector<std::string> clean = clean_lines();
    const Result ref = take(join(clean));

    // A noise line long enough to be a line takes the place of the last reading,
    // which the count leaves behind: five readings in the table, one not read.
    std::vector<std::string> ls = clean;
    ls.insert(ls.begin() + 3, "#####~~~~~\r\n");
    Result r = take(join(ls));
    EXPECT_EQ(r.unread, 1);
    EXPECT_EQ(r.table, ref.table.substr(0, (N - 1) * REC_LEN));
    EXPECT_EQ(r.over, 1);                     // the last reading came after the count

    // The dump ends early: what came is kept, the rest is counted.
    r = take(join(std::vector<std::string>(clean.begin(), clean.begin() + 4)));
    EXPECT_EQ(r.unread, N - 3);
    EXPECT_EQ(r.table, ref.table.substr(0, 3 * REC_LEN));

    // More lines than announced: the table holds the announced ones, the rest counted.
    ls = clean;
    ls.push_back(clean[1]);
    ls.push_back(clean[2]);
    r = take(join(ls));
    EXPECT_EQ(r.table, ref.table);
    EXPECT_EQ(r.unread, 0);
    EXPECT_EQ(r.over, 2);
}
