// The cable's faults of the dump: each one changes the bytes on the wire exactly as
// it says, against the same meter's clean dump, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "metersim_wire.h"
#include "wire.h"

using metersim::Scenario;

namespace {

// Common starting point for the dumps, the fault cases and the round trip. The display gap of
// 600000 ms is far beyond the 3 s that dump_bytes runs, so a display line seen in a dump comes
// from a fault set on purpose.
Scenario base(void)
{
    Scenario s = metersim::default_scenario();
    s.idle_line_ms = 600000;                 // no display lines of the meter's own
    metersim::make_readings(s, 6);
    return s;
}

// Builds a new Wire per call, so no meter state passes from one dump to the next. The run is
// 3000000 us of simulated time; at 9600 baud a byte takes about 1042 us, which leaves room for
// some 2800 bytes. A dump longer than that would be cut off.
std::string dump_bytes(const Scenario &s)
{
    Wire w(s);
    w.send("DMP");
    std::string out;
    for (const Rx &r : w.run(3000000)) out += (char)r.c;
    return out;
}

// The clean dump's lines, each with its CR LF.
std::vector<std::string> clean_lines(void)
{
    // Each line, the last included, must end in CR LF, because the result of find is used
    // unchecked.
    std::string d = dump_bytes(base());
    std::vector<std::string> ls;
    size_t at = 0;
    while (at < d.size()) {
        size_t e = d.find("\r\n", at);
        ls.push_back(d.substr(at, e + 2 - at));
        at = e + 2;
    }
    return ls;
}

std::string join(const std::vector<std::string> &ls)
{
    std::string d;
    for (const std::string &l : ls) d += l;
    return d;
}

// Swaps the last two characters for another ending, so l must still have its CR LF.
std::string with_end(const std::string &l, const char *end) { return l.substr(0, l.size() - 2) + end; }

struct Case {
    const char *name;
    std::function<void(Scenario &)> fault;
    // Takes the lines by value: a case edits its own copy and the clean set stays intact for the
    // next one.
    std::function<std::string(std::vector<std::string>)> expect;   // from the clean lines
};

}  // namespace

TEST(MeterCable, EachFaultChangesTheDumpAsItSays)
{
    // Two countings meet here. nul_in_line and tail_damage_line count readings from 0, so 2 is
    // ls[3]; empty_line_after and stray_after count lines with the header as 0, so 3 is ls[3] too.
    const Case cases[] = {
        { "line_end_cr", [](Scenario &s) { s.line_end = 1; },
          [](std::vector<std::string> ls) { for (auto &l : ls) l = with_end(l, "\r"); return join(ls); } },
        { "line_end_lf", [](Scenario &s) { s.line_end = 2; },
          [](std::vector<std::string> ls) { for (auto &l : ls) l = with_end(l, "\n"); return join(ls); } },
        { "line_end_crcrlf", [](Scenario &s) { s.line_end = 3; },
          [](std::vector<std::string> ls) { for (auto &l : ls) l = with_end(l, "\r\r\n"); return join(ls); } },
        { "nul_in_reading_2", [](Scenario &s) { s.nul_in_line = 2; },
          [](std::vector<std::string> ls) { ls[3].insert(12, 1, '\0'); return join(ls); } },
        { "empty_line_after_3", [](Scenario &s) { s.empty_line_after = 3; },
          [](std::vector<std::string> ls) { ls[3] += "\r\n"; return join(ls); } },
        { "stray_after_header", [](Scenario &s) { s.stray_after = 0; },
          [](std::vector<std::string> ls) { ls[0] += "\xFF\xFE#"; return join(ls); } },
        { "tail_digit_changed", [](Scenario &s) { s.tail_damage_line = 1; s.tail_damage_byte = 4; },
          [](std::vector<std::string> ls) {
              // Tail bytes count from the separator at size - 7, so byte 4 is at size - 3, the
              // last character before CR LF.
              char &c = ls[2][ls[2].size() - 3];
              c = c == '0' ? '1' : '0';
              return join(ls); } },
        { "tail_lf_dropped", [](Scenario &s) { s.tail_damage_line = 0; s.tail_drop = true; s.tail_damage_byte = 6; },
          [](std::vector<std::string> ls) { ls[1].pop_back(); return join(ls); } },
        { "tail_separator_dropped", [](Scenario &s) { s.tail_damage_line = 5; s.tail_drop = true; s.tail_damage_byte = 0; },
          [](std::vector<std::string> ls) { ls[6].erase(ls[6].size() - 7, 1); return join(ls); } },
    };
    const std::vector<std::string> clean = clean_lines();
    // One header and six readings; the cases index up to ls[6], so a shorter dump must stop the
    // test here.
    ASSERT_EQ(clean.size(), 7u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scenario for each case keeps faults from adding up.
        Scenario s = base();
        c.fault(s);
        EXPECT_EQ(dump_bytes(s), c.expect(clean));
    }
}

// A display line just before the dump and one inside it, in the meter's own form.
TEST(MeterCable, DisplayLinesBeforeAndInsideTheDump)
{
    const std::vector<std::string> clean = clean_lines();
    Scenario s = base();
    s.idle_before_dump = true;
    s.idle_after = 2;
    std::string d = dump_bytes(s);
    // Split by hand: the display lines end in 'T' CR with no LF.
    size_t first = d.find('\r');
    ASSERT_NE(first, std::string::npos);
    std::string idle1 = d.substr(0, first + 1);
    EXPECT_TRUE(Wire::idle(idle1)) << idle1;
    EXPECT_EQ(idle1.rfind("D \"", 0), 0u);
    std::string rest = d.substr(first + 1);
    std::string head = clean[0] + clean[1] + clean[2];
    ASSERT_EQ(rest.substr(0, head.size()), head);
    // Starts past head, whose own CR LF endings would otherwise match first.
    size_t cr = rest.find('\r', head.size());
    std::string idle2 = rest.substr(head.size(), cr + 1 - head.size());
    EXPECT_TRUE(Wire::idle(idle2)) << idle2;
    // After the second display line the dump resumes with nothing lost or repeated.
    EXPECT_EQ(rest.substr(cr + 1), clean[3] + clean[4] + clean[5] + clean[6]);
}

// The keys read back as written, and a bad value is refused.
TEST(MeterCable, ScenarioKeysRoundTrip)
{
    Scenario s = base();
    s.line_end = 3;
    s.nul_in_line = 4;
    s.empty_line_after = 1;
    s.stray_after = 2;
    s.idle_before_dump = true;
    s.idle_after = 5;
    s.tail_damage_line = 3;
    s.tail_drop = true;
    s.tail_damage_byte = 2;
    std::ostringstream f;
    metersim::save_wire_keys(f, s);
    // Starts without faults, so they have to come back through the saved text.
    Scenario r = base();
    std::istringstream in(f.str());
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find(" = ");
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_EQ(metersim::load_wire_key(line.substr(0, eq), line.substr(eq + 3), r), 1) << line;
    }
    EXPECT_EQ(r.line_end, 3);
    EXPECT_EQ(r.nul_in_line, 4);
    EXPECT_EQ(r.empty_line_after, 1);
    EXPECT_EQ(r.stray_after, 2);
    EXPECT_TRUE(r.idle_before_dump);
    EXPECT_EQ(r.idle_after, 5);
    EXPECT_EQ(r.tail_damage_line, 3);
    EXPECT_TRUE(r.tail_drop);
    EXPECT_EQ(r.tail_damage_byte, 2);
    // A known key with a bad value gives -1, while a key that is not a wire key, such as baud,
    // gives 0.
    EXPECT_EQ(metersim::load_wire_key("line_end", "crlf2", r), -1);
    EXPECT_EQ(metersim::load_wire_key("tail_damage", "bend", r), -1);
    EXPECT_EQ(metersim::load_wire_key("baud", "9600", r), 0);
    std::ostringstream none;
    // base() changes the display gap and the readings, yet neither is written: only wire faults
    // that are set produce keys.
    metersim::save_wire_keys(none, base());
    EXPECT_EQ(none.str(), "");
}
