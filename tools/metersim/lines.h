// lines.h - the lines the meter sends, built at fixed positions.
//
// Every field sits at the position the program reads; the rest of a line is filler
// that looks like the meter's own (quotes and commas). Positions are listed in
// README.md of this folder.
#pragma once
#include <string>

#include "civil.h"
#include "meter.h"

namespace metersim {

constexpr char SEPARATOR = '"';   // ends the checksummed text; not summed itself

// The sum of the bytes of text modulo 65536.
unsigned line_sum(const std::string &text);
// text + separator + four upper-case hex digits + CR (+ LF for dump lines). A wrong
// checksum, when asked for, is the right one plus one.
std::string with_tail(const std::string &text, bool dump_line, bool wrong_sum);

// The value texts of the "DMS" replies, positions 5-10 (6 characters).
std::string language_text(int language);      // "ENGLSH", "ESPANL" ...
std::string baud_text(int baud);              // "  9600" ... "   300"
std::string mode_text(int mode);              // "RS-232" ...

// A clock reply without its tail: lead letter, blank, then "DAY","DATE","TIME" with
// the weekday at 3-5, the date at 9-16 and the time at 20-30.
std::string clock_line(char lead, const Civil &c, bool day_first, bool hour24);
// The dump header line without its tail.
std::string header_text(const Scenario &s, int count);
// A reading line without its tail; value right-aligned in 4 (mg/dL) or 5 (mmol/L)
// characters, a value text beginning with 'H' left-aligned.
std::string reading_text(const Reading &r, bool mmol);
// The idle display lines: the time ending in 'T', the date ending in 'P'.
std::string idle_time_line(const Civil &c, bool hour24);
std::string idle_date_line(const Civil &c, bool day_first);

// The clock a scenario starts the meter with: its own, or the host's local time.
Civil start_clock(const Scenario &s);

}  // namespace metersim
