// meter.h - the meter model of the simulator.
//
// A Meter hears the program's bytes and produces its own, each stamped with the time
// (microseconds of the caller's clock) at which it leaves the meter, paced at 10 bits
// a byte at the meter's line speed. It only hears and speaks when the host side of the
// line is set to the same speed. While idle it sends its own display lines ending in
// 'T' or 'P'. It is written apart from the program's link and readings code: its own
// checksums, its own line building.
//
// The pty front end (main.cpp) and the tests' simulated port (tests/support) both
// drive it with the same three calls: host_speed, receive, transmit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace metersim {

struct Reading {
    std::string day;       // "MON"
    std::string date;      // 8 characters in the meter's order, e.g. "05/19/93"
    std::string time;      // 11 characters, e.g. "08:31:00 AM" or "14:02:11   "
    std::string value;     // the value text: "120", "5.6", "HI", may end in "?"
    char mark = ' ';       // '!' check, 'C' control solution, else blank
    char event = ' ';      // event code character
};

struct Scenario {
    int baud = 9600;                      // 9600, 2400, 1200 or 300
    bool mmol = false;                    // units mmol/L instead of mg/dL
    bool day_first = false;               // dates day/month/year
    bool hour24 = false;                  // 24-hour clock
    int language = 0;                     // 0 English .. 8 Symbolic
    std::string serial = "GLY123456";     // 9 characters
    std::string clock_date, clock_time;   // meter clock at start (display form); empty: now
    bool header_quote = false;            // header form with a quote at position 50
    std::vector<Reading> readings;        // newest first
    // Faults
    int bad_checksum_reply = 0;           // the n-th reply (1-based) carries a wrong checksum
    bool silent = false;                  // never answers, never sends display lines
    int dump_pause_after = -1;            // pause after this many dump lines ...
    int dump_pause_ms = 0;                // ... for this long
    int drop_every = 0;                   // drop every n-th byte sent
    int damaged_line = -1;                // reading line (0-based) sent with a bad checksum
    int idle_line_ms = 2000;              // gap between idle display lines
    int dump_line_gap_ms = 0;             // extra gap between dump lines (a slow meter)
};

Scenario default_scenario(void);
// Reads a scenario file (format in README.md of this folder); false with a message.
bool load_scenario(const std::string &path, Scenario &out, std::string &err);

class Meter {
public:
    explicit Meter(const Scenario &s, uint64_t now_us = 0);
    void host_speed(int baud, uint64_t now_us);        // the speed the program set
    void receive(unsigned char c, uint64_t now_us);    // a byte from the program
    // Time of the next byte the meter will send, or UINT64_MAX when it has none.
    uint64_t next_time(uint64_t now_us);
    // Moves the bytes due by now_us into out; returns how many.
    int transmit(uint64_t now_us, unsigned char *out, int cap);
    const std::vector<std::string> &log(void) const;  // every command received, in order
    const Scenario &state(void) const;                // settings and readings as now
private:
    struct Impl;
    Impl *p;
};

}  // namespace metersim
