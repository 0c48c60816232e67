// meter.h - the meter model of the simulator.
//
// A Meter hears the program's bytes and produces its own, each stamped with the time
// (microseconds of the caller's clock) at which it leaves the meter, paced at 10 bits
// a byte at the meter's line speed. It only hears and speaks when the host side of the
// line is set to the same speed: at any other speed it hears nothing, and the bytes it
// sends meanwhile are lost (a real line would deliver garbage; losing them keeps the
// tests exact). While idle it sends its own display lines ending in 'T' or 'P'. It is
// written apart from the program's link and readings code: its own checksums, its own
// line building.
//
// The pty front end (main.cpp) and the tests' simulated port (tests/support) both
// drive it with the same calls: host_speed, receive, next_time, transmit.
//
// Commands are told apart by their lengths: "DMF", "DMP", "DMZ" (3 characters),
// "DMS" + letter + code (5), "DMT" ... carriage return (at most 40). A byte that fits
// no command drops what was collected (a 'D' starts a new command), and so does a
// pause of more than 500 ms inside a command.
//
// Reply lines (every command but "DMP"): text, separator '"', four upper-case hex
// digits of the sum of the text's bytes modulo 65536, carriage return. Dump lines end
// the same way plus a line feed. Idle display lines end in 'T' or 'P' and a carriage
// return, with no checksum. Layouts are listed in README.md of this folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace metersim {

struct Reading {
    std::string day;       // "MON"
    std::string date;      // 8 characters in the meter's order, e.g. " 5/19/93"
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
    // Further settings, reported by the "DMS" queries.
    int strip_code = 5;                   // 1 .. 16
    bool nobeep = false;                  // beep off
    bool comma = false;                   // punctuation: decimal comma
    int mode = 0;                         // 0 RS-232, 1 DTAMGR, 2 DATA A, 3 DATA B
    int chk_min = 95, chk_max = 135;      // control range in mg/dL (shown in the units)
    // Faults
    int bad_checksum_reply = 0;           // the n-th reply (1-based) carries a wrong checksum
    bool silent = false;                  // never answers, never sends display lines
    int silent_after = -1;                // answers this many commands, then falls silent
    int dump_pause_after = -1;            // pause after this many dump lines (header counts) ...
    int dump_pause_ms = 0;                // ... for this long
    int drop_every = 0;                   // drop every n-th byte sent
    int damaged_line = -1;                // reading line (0-based) sent with a bad checksum
    int idle_line_ms = 2000;              // gap between idle display lines
    int dump_line_gap_ms = 0;             // extra gap between dump lines (a slow meter)
    // Clock reply form: the "DMF" and "DMT" replies give the time in 12 or 24-hour form
    // whatever the time format setting says (a meter whose reply and setting disagree);
    // 0: in the setting's form. The idle display lines keep the setting's form.
    int clock_reply = 0;                  // 0, 12 or 24
    // Cable faults of the dump: what a real line does to the meter's lines on the way
    // (wire.h; dump lines are counted from 0, the header; readings from 0).
    int line_end = 0;                     // 0 CR LF, 1 CR only, 2 LF only, 3 CR CR LF
    int nul_in_line = -1;                 // reading i arrives with a NUL inside its date
    int empty_line_after = -1;            // an empty line after dump line n
    int stray_after = -1;                 // stray bytes after dump line n
    bool idle_before_dump = false;        // a display line just before the dump's header
    int idle_after = -1;                  // a display line after dump line n
    int tail_damage_line = -1;            // reading i has one byte of its tail damaged:
    bool tail_drop = false;               // dropped (else changed),
    int tail_damage_byte = 1;             // 0 separator, 1-4 digits, 5 on its line end
    // Faults of a real cable and adapter (see "Line faults" in README.md)
    int reply_delay_ms = 0;               // every reply starts this much later; the
                                          // display lines go on meanwhile
    bool echo = false;                    // every byte heard is sent straight back
    bool lf_replies = false;              // command replies end in LF instead of CR
    int speed_garbage = 0;                // junk lines (each ended by CR) at every change
                                          // of the host to a speed not the meter's
};

constexpr int MAX_READINGS = 999;         // what the 4-digit count of the dump header holds

// About 40 readings over two months, mg/dL, month first, 12-hour clock, English, one
// HI reading, one control-solution reading ('C') and one marked '!'; a fixed clock.
Scenario default_scenario(void);
// Replaces s.readings with n generated readings (newest first, about a day and a half
// apart, ending a little before s's clock), in s's formats and units. From 3 readings
// on, one is HI, one 'C' and one '!'.
void make_readings(Scenario &s, int n);
// Reads a scenario file (format in README.md of this folder); false with a message
// naming the line.
bool load_scenario(const std::string &path, Scenario &out, std::string &err);
// Writes s in the same format (readings that are not in the scenario's own display
// form are skipped, since the file cannot carry them); false with a message.
bool save_scenario(const std::string &path, const Scenario &s, std::string &err);

class Meter {
public:
    explicit Meter(const Scenario &s, uint64_t now_us = 0);
    ~Meter();
    Meter(const Meter &) = delete;
    Meter &operator=(const Meter &) = delete;

    void host_speed(int baud, uint64_t now_us);        // the speed the program set; 0 none
    void receive(unsigned char c, uint64_t now_us);    // a byte from the program
    // Time of the next byte the meter will send, or UINT64_MAX when it has none.
    uint64_t next_time(uint64_t now_us);
    // Moves the bytes due by now_us into out (bytes lost to a speed mismatch or a
    // dropped-byte fault are consumed but not stored); returns how many were stored.
    int transmit(uint64_t now_us, unsigned char *out, int cap);
    // Every command received, in order, as its exact bytes (the "DMT" command with its
    // carriage return).
    const std::vector<std::string> &log(void) const;
    const Scenario &state(void) const;                // settings and readings as now
    int line_speed(uint64_t now_us);                  // the meter's own speed now
    // The meter's clock as "YYYY-MM-DD HH:MM:SS".
    std::string clock_text(uint64_t now_us) const;
private:
    struct Impl;
    Impl *p;
};

}  // namespace metersim
