// wire.h - the cable's faults of the dump: what a real line does to the meter's lines.
//
// The meter builds its lines right (lines.h); these functions then change the bytes as
// a cable or an adapter does: a NUL inside a reading, other line ends, empty lines,
// stray bytes and display lines between the lines, a damaged checksum tail. Each is a
// scenario key (README.md of this folder); without them the bytes pass unchanged.
#pragma once
#include <ostream>
#include <string>

#include "civil.h"
#include "meter.h"

namespace metersim {

// The bytes that stand on the wire for dump line j (0 the header), given the line as
// the meter built it (ending in CR LF): the line with its faults, and whatever the
// scenario puts after it. `clock` is the meter's clock, for a display line.
std::string wire_dump_line(const Scenario &s, int j, const std::string &line, const Civil &clock);
// The bytes the wire carries between "DMP" and the dump's header (empty without the
// fault): the display line the meter had begun.
std::string wire_before_dump(const Scenario &s, const Civil &clock);

// A scenario key of these faults: 1 taken into s, -1 a bad value, 0 not one of them.
int load_wire_key(const std::string &key, const std::string &val, Scenario &s);
// Writes the keys of the faults that are set.
void save_wire_keys(std::ostream &f, const Scenario &s);

// A scenario value as a whole number from lo to hi (scenario.cpp); false if it is not.
bool scenario_int(const std::string &t, int lo, int hi, int &out);

}  // namespace metersim
