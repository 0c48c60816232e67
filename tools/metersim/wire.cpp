// The cable's faults of the dump, applied to the lines the meter built.
#include "wire.h"

#include <cstdlib>

#include "lines.h"

namespace metersim {

namespace {

// line_end is the index into both tables, so their entries must stay in the same order.
const char *const LINE_ENDS[4] = { "\r\n", "\r", "\n", "\r\r\n" };
const char *const LINE_END_NAMES[4] = { "crlf", "cr", "lf", "crcrlf" };
// Noise between two lines: bytes of a line that the meter never writes.
const char STRAY[] = "\xFF\xFE#";

// A byte changed on the wire: a hex digit becomes another one, anything else an 'x'.
char changed(char c)
{
    // Only capital letters count as hex digits. A '0' becomes '1' and any other digit '0', so the
    // result is again a hex digit and a different one.
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (hex) return c == '0' ? '1' : '0';
    return 'x';
}

}  // namespace

// The tail damage comes before the NUL, because its place is counted on the line as built and the
// insertion would shift it. Additions after the line come last, in the order empty line, stray
// bytes, display line.
std::string wire_dump_line(const Scenario &s, int j, const std::string &line, const Civil &clock)
{
    // A number outside the tables falls back to CR LF.
    const int le = s.line_end >= 0 && s.line_end <= 3 ? s.line_end : 0;
    std::string out = line.substr(0, line.size() - 2) + LINE_ENDS[le];   // text and tail
    // The header gives -1, the same as a fault that is off, hence the tests for reading >= 0
    // below.
    const int reading = j - 1;
    if (reading >= 0 && reading == s.tail_damage_line) {
        // In a 30-byte line, byte 0 is at 23 and bytes 0 to 4 are the last five of the text. Bytes
        // 5 to 7 fall on the line end, as far as the chosen one reaches; past it nothing changes.
        size_t at = line.size() - 7 + (size_t)s.tail_damage_byte;    // from the separator
        if (at < out.size()) {
            if (s.tail_drop) out.erase(at, 1);
            else out[at] = changed(out[at]);
        }
    }
    if (reading >= 0 && reading == s.nul_in_line && out.size() > 12)
        out.insert(12, 1, '\0');
    // These three compare j itself, so 0 means after the header and 1 after the first reading.
    if (j == s.empty_line_after) out += LINE_ENDS[le];
    if (j == s.stray_after) out += STRAY;
    if (j == s.idle_after) out += idle_time_line(clock, s.hour24);
    return out;
}

std::string wire_before_dump(const Scenario &s, const Civil &clock)
{
    return s.idle_before_dump ? idle_time_line(clock, s.hour24) : std::string();
}

int load_wire_key(const std::string &key, const std::string &val, Scenario &s)
{
    // Paired by index with line_names; a new key needs an entry in both and a higher loop count.
    int *line_keys[] = { &s.nul_in_line, &s.empty_line_after, &s.stray_after, &s.idle_after,
                         &s.tail_damage_line };
    const char *line_names[] = { "nul_in_line", "empty_line_after", "stray_after",
                                 "idle_after", "tail_damage_line" };
    for (int i = 0; i < 5; i++)
        if (key == line_names[i]) return scenario_int(val, -1, MAX_READINGS, *line_keys[i]) ? 1 : -1;
    if (key == "line_end") {
        for (int i = 0; i < 4; i++)
            if (val == LINE_END_NAMES[i]) { s.line_end = i; return 1; }
        return -1;
    }
    if (key == "idle_before_dump") {
        // Takes just "yes" and "no", not the other words to_bool accepts.
        if (val == "yes") s.idle_before_dump = true;
        else if (val == "no") s.idle_before_dump = false;
        else return -1;
        return 1;
    }
    if (key == "tail_damage") {
        if (val == "drop") s.tail_drop = true;
        else if (val == "change") s.tail_drop = false;
        else return -1;
        return 1;
    }
    if (key == "tail_damage_byte") return scenario_int(val, 0, 7, s.tail_damage_byte) ? 1 : -1;
    return 0;
}

void save_wire_keys(std::ostream &f, const Scenario &s)
{
    if (s.line_end > 0 && s.line_end <= 3) f << "line_end = " << LINE_END_NAMES[s.line_end] << "\n";
    if (s.nul_in_line >= 0) f << "nul_in_line = " << s.nul_in_line << "\n";
    if (s.empty_line_after >= 0) f << "empty_line_after = " << s.empty_line_after << "\n";
    if (s.stray_after >= 0) f << "stray_after = " << s.stray_after << "\n";
    if (s.idle_before_dump) f << "idle_before_dump = yes\n";
    if (s.idle_after >= 0) f << "idle_after = " << s.idle_after << "\n";
    // The kind and place of the damage have no effect without a line, so the three keys are
    // written together.
    if (s.tail_damage_line >= 0)
        f << "tail_damage_line = " << s.tail_damage_line << "\n"
          << "tail_damage = " << (s.tail_drop ? "drop" : "change") << "\n"
          << "tail_damage_byte = " << s.tail_damage_byte << "\n";
}

}  // namespace metersim
