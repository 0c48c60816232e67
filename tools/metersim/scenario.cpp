// Scenarios: the default meter, generated readings, and the scenario file format.
#include "civil.h"
#include "lines.h"
#include "meter.h"
#include "wire.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace metersim {

// The clock the meter starts with; the host's local time when the scenario has none.
Civil start_clock(const Scenario &s)
{
    Civil c;
    if (parse_date(s.clock_date, s.day_first, c) && parse_time(s.clock_time, s.hour24, c))
        return c;
    // Reached when either text fails to parse. The date may already be in c by then, so the lines
    // below set all six fields again rather than mix the two clocks.
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    // localtime_r counts years from 1900 and months from 0.
    c.y = tm.tm_year + 1900; c.mo = tm.tm_mon + 1; c.d = tm.tm_mday;
    // tm_sec can be 60 in a leap second, and the meter's clock stops at 59.
    c.h = tm.tm_hour; c.mi = tm.tm_min; c.s = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    return c;
}

static std::string value_text(int mg, bool mmol)
{
    // 112 mg/dL gives "112", or "6.2" in mmol/L (112 / 18 = 6.22).
    char b[16];
    if (mmol) snprintf(b, sizeof b, "%.1f", mg / 18.0);
    else snprintf(b, sizeof b, "%d", mg);
    return b;
}

static Reading make_reading(const Civil &c, const std::string &value, char mark, char event,
                            const Scenario &s)
{
    // The date and time become text here, in the scenario's present formats, so day_first and
    // hour24 must be final before a reading is made. The value is taken as it stands, with no
    // change of units.
    Reading r;
    r.day = day_name(c);
    r.date = fmt_date(c, s.day_first);
    r.time = fmt_time(c, s.hour24);
    r.value = value;
    r.mark = mark;
    r.event = event;
    return r;
}

// Replaces the scenario's readings with n generated ones, newest first, counted back from the
// start clock. The clock, the formats and the units must be set before the call, since all of them
// go into the texts.
void make_readings(Scenario &s, int n)
{
    if (n < 0) n = 0;
    if (n > MAX_READINGS) n = MAX_READINGS;
    s.readings.clear();
    // A clock of 5/19/96 09:15 puts the newest reading at 22:15 on 5/18.
    int64_t t = to_secs(start_clock(s)) - 11 * 3600;   // the last test was last evening
    // The seed is fixed, so a repeated run draws the same numbers. One more or one fewer call of
    // next() changes the readings that follow it.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. The result
        // comes from the upper 16 bits because the low bits of such a generator repeat after few
        // steps. It lies in 0 to range - 1, so range must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < n; i++) {
        Civil c = from_secs(t);
        char mark = ' ', event = ' ';
        int mg = 80 + (int)next(110);               // mostly 80-190 mg/dL
        // Adds 60 to 149, so the highest number made is 189 + 149 = 338 mg/dL.
        if (next(8) == 0) mg += 60 + (int)next(90);  // an occasional high after a meal
        // Rows 2, 7, 12 and so on get an event digit from 1 to 4.
        if (i % 5 == 2) event = "1234"[next(4)];
        std::string v = value_text(mg, s.mmol);
        // From three readings on, the three special rows are distinct: 0, 1 and 2 for n = 3, and
        // 8, 20 and 30 for n = 40. With two, the last two would fall on the same row.
        if (n >= 3) {
            if (i == n / 5) v = "HI";
            else if (i == n / 2) { mark = 'C'; v = value_text(112, s.mmol); }
            else if (i == (3 * n) / 4) { mark = '!'; v = value_text(104, s.mmol); }
        }
        // Each step back is at least 30 hours and less than 42, so times strictly fall and no two
        // readings share one.
        s.readings.push_back(make_reading(c, v, mark, event, s));
        // The next older reading: about a day and a half back, at another hour.
        t -= 30 * 3600 + (int64_t)next(12 * 60) * 60 + next(60);
    }
}

Scenario default_scenario(void)
{
    Scenario s;
    s.clock_date = " 5/19/96";
    s.clock_time = "09:15:00 AM";
    // Comes after the clock texts, because the readings' times are counted back from them.
    make_readings(s, 40);
    return s;
}

// ---- scenario files ----

static std::string trim(const std::string &t)
{
    // '\r' is trimmed too, so a file with CR LF line ends reads like one with LF.
    size_t a = t.find_first_not_of(" \t\r");
    // An all-blank text has no first character to keep, and substr would throw on npos.
    if (a == std::string::npos) return "";
    size_t b = t.find_last_not_of(" \t\r");
    return t.substr(a, b - a + 1);
}

// Leaves out untouched on failure, so callers can pass a scenario field directly.
bool scenario_int(const std::string &t, int lo, int hi, int &out)
{
    // strtol reads nothing from an empty text and returns 0 with *end at the terminator, so
    // without this test a missing value would count as 0.
    if (t.empty()) return false;
    char *end = nullptr;
    long v = strtol(t.c_str(), &end, 10);
    // Text left after the digits, as in "12x", is refused. A number too large for long comes back
    // as its limit and fails the range test.
    if (*end || v < lo || v > hi) return false;
    out = (int)v;
    return true;
}

static bool to_bool(const std::string &t, bool &out)
{
    // The words are matched exactly, so "Yes" is a bad value.
    if (t == "yes" || t == "on" || t == "1" || t == "true") { out = true; return true; }
    if (t == "no" || t == "off" || t == "0" || t == "false") { out = false; return true; }
    return false;
}

// A value text: a number (whole mg/dL, or mmol/L with one decimal) or "HI", either
// possibly ending in '?' (the meter's mark of a reading that is not valid).
static bool value_ok(const std::string &v, bool mmol)
{
    std::string b = v;
    if (!b.empty() && b.back() == '?') b.pop_back();
    if (b == "HI") return v.size() <= (mmol ? 5u : 4u);
    // The length limit counts the '?': "120?" fills the 4 places of mg/dL and "22.2?" the 5 of
    // mmol/L. A lone '?' leaves b empty and is refused.
    if (b.empty() || v.size() > (mmol ? 5u : 4u)) return false;
    size_t i = 0, digits = 0;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') { i++; digits++; }
    if (!mmol) return digits > 0 && i == b.size();
    // The size test stands before the reads at i and i + 1 and keeps them inside the text. "5.6"
    // has i = 1 and size 3, while "56" has i = 2 and fails.
    return digits > 0 && i + 2 == b.size() && b[i] == '.' && b[i + 1] >= '0' && b[i + 1] <= '9';
}

// The line faults of a real cable and adapter: true when key is one of them; then
// ok is 1, or -1 for a bad value.
static bool line_fault(const std::string &key, const std::string &val, Scenario &s, int &ok)
{
    // Set even when the key turns out not to be one of these, so ok means something only when the
    // result is true.
    ok = 1;
    if (key == "reply_delay_ms") {
        if (!scenario_int(val, 0, 60000, s.reply_delay_ms)) ok = -1;
    } else if (key == "echo") {
        if (!to_bool(val, s.echo)) ok = -1;
    } else if (key == "lf_replies") {
        if (!to_bool(val, s.lf_replies)) ok = -1;
    } else if (key == "speed_garbage") {
        if (!scenario_int(val, 0, 100, s.speed_garbage)) ok = -1;
    } else {
        return false;
    }
    return true;
}

static void save_line_faults(std::ofstream &f, const Scenario &s)
{
    // A fault that is off is not written, and on loading its field keeps the value a new Scenario
    // starts with.
    if (s.reply_delay_ms) f << "reply_delay_ms = " << s.reply_delay_ms << "\n";
    if (s.echo) f << "echo = yes\n";
    if (s.lf_replies) f << "lf_replies = yes\n";
    if (s.speed_garbage) f << "speed_garbage = " << s.speed_garbage << "\n";
}

// A reading line as parsed, held until the whole file is read, because the units and formats it
// depends on may stand further down.
struct PendingReading {
    Civil when;
    std::string value;
    char mark, event;
    // Lets an error found after the loop name the reading's own line.
    int line;
};

// Reads into a local scenario and copies it to out only at the very end, so a failed load leaves
// the caller's scenario as it was. The first bad line stops the load.
bool load_scenario(const std::string &path, Scenario &out, std::string &err)
{
    std::ifstream f(path);
    if (!f) { err = path + ": cannot be read"; return false; }
    Scenario s;
    std::vector<PendingReading> pending;
    // -1 means no generate line was seen, as 0 is a valid request for an empty list.
    int generate = -1, line_no = 0;
    bool clock_now = true;
    Civil clock;
    std::string line;
    // line_no is captured by reference, so the checks after the loop set it to an earlier line
    // before they call this.
    auto fail = [&](const std::string &m) {
        err = path + ":" + std::to_string(line_no) + ": " + m;
        return false;
    };
    while (std::getline(f, line)) {
        line_no++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        // Only the first '=' splits the line, so a value may contain another.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected 'key = value'");
        std::string key = trim(line.substr(0, eq)), val = trim(line.substr(eq + 1));
        auto bad = [&]() { return fail("bad value for " + key + ": '" + val + "'"); };
        int n;
        if (key == "baud") {
            if (!scenario_int(val, 0, 9600, n) || (n != 9600 && n != 2400 && n != 1200 && n != 300))
                return bad();
            s.baud = n;
        } else if (key == "units") {
            if (val == "mg/dL" || val == "MG/DL") s.mmol = false;
            else if (val == "mmol/L" || val == "MMOL/L") s.mmol = true;
            else return bad();
        } else if (key == "date_format") {
            if (val == "M.D.Y") s.day_first = false;
            else if (val == "D.M.Y") s.day_first = true;
            else return bad();
        } else if (key == "time_format") {
            if (val == "12" || val == "AM/PM") s.hour24 = false;
            else if (val == "24" || val == "24:00") s.hour24 = true;
            else return bad();
        } else if (key == "language") {
            if (!scenario_int(val, 0, 8, s.language)) return bad();
        } else if (key == "serial") {
            if (val.empty() || val.size() > 9) return bad();
            s.serial = val;
            // Padded to nine characters; save_scenario strips the spaces again.
            s.serial.resize(9, ' ');
        } else if (key == "clock") {
            if (val == "now") { clock_now = true; continue; }
            size_t sp = val.find(' ');
            if (sp == std::string::npos || !parse_iso_date(val.substr(0, sp), clock) ||
                !parse_iso_time(trim(val.substr(sp + 1)), clock))
                return bad();
            // Set only once both halves have parsed. The clock stays a Civil until the end, since
            // date_format and time_format may still follow.
            clock_now = false;
        } else if (key == "header_quote") {
            if (!to_bool(val, s.header_quote)) return bad();
        } else if (key == "strip_code") {
            if (!scenario_int(val, 1, 16, s.strip_code)) return bad();
        } else if (key == "beep") {
            bool on;
            if (!to_bool(val, on)) return bad();
            // The key says whether the beep is on, the field whether it is off.
            s.nobeep = !on;
        } else if (key == "punctuation") {
            if (val == "point") s.comma = false;
            else if (val == "comma") s.comma = true;
            else return bad();
        } else if (key == "mode") {
            if (!scenario_int(val, 0, 3, s.mode)) return bad();
        } else if (key == "chk_min") {
            if (!scenario_int(val, 0, 600, s.chk_min)) return bad();
        } else if (key == "chk_max") {
            if (!scenario_int(val, 0, 600, s.chk_max)) return bad();
        } else if (key == "bad_checksum_reply") {
            if (!scenario_int(val, 0, 1000000, s.bad_checksum_reply)) return bad();
        } else if (key == "silent") {
            if (!to_bool(val, s.silent)) return bad();
        } else if (key == "silent_after") {
            // -1 is the unset state here, as 0 is a count of its own; save_scenario writes the key
            // from 0 up.
            if (!scenario_int(val, -1, 1000000, s.silent_after)) return bad();
        } else if (key == "dump_pause_after") {
            if (!scenario_int(val, -1, 1000, s.dump_pause_after)) return bad();
        } else if (key == "dump_pause_ms") {
            if (!scenario_int(val, 0, 600000, s.dump_pause_ms)) return bad();
        } else if (key == "drop_every") {
            if (!scenario_int(val, 0, 1000000, s.drop_every)) return bad();
        } else if (key == "damaged_line") {
            if (!scenario_int(val, -1, MAX_READINGS, s.damaged_line)) return bad();
        } else if (key == "idle_line_ms") {
            if (!scenario_int(val, 1, 600000, s.idle_line_ms)) return bad();
        } else if (key == "dump_line_gap_ms") {
            if (!scenario_int(val, 0, 600000, s.dump_line_gap_ms)) return bad();
        } else if (key == "clock_reply") {
            // The clock replies' own form, apart from time_format.
            if (val == "12") s.clock_reply = 12;
            else if (val == "24") s.clock_reply = 24;
            else if (val == "setting") s.clock_reply = 0;
            else return bad();
        } else if (line_fault(key, val, s, n)) {
            // n holds line_fault's verdict here, not a number from the file.
            if (n < 0) return bad();
        } else if (key == "generate") {
            // Only noted here; the readings are made after the loop, when clock, units and formats
            // are settled.
            if (!scenario_int(val, 0, MAX_READINGS, generate)) return bad();
        } else if (key == "reading") {
            std::istringstream in(val);
            // Fields missing from the line stay empty strings, and a sixth word lands in extra and
            // is refused below.
            std::string d, t, v, m, e, extra;
            in >> d >> t >> v >> m >> e >> extra;
            PendingReading r{};
            r.line = line_no;
            if (!parse_iso_date(d, r.when) || !parse_iso_time(t, r.when))
                return fail("reading: expected 'YYYY-MM-DD HH:MM:SS VALUE [MARK [EVENT]]'");
            r.value = v;
            // '-' holds the mark's place so that an event can follow a reading without a mark, as
            // in "120 - 3".
            r.mark = m.empty() || m == "-" ? ' ' : m[0];
            if (m.size() > 1 || (r.mark != ' ' && r.mark != '!' && r.mark != 'C'))
                return fail("reading: mark must be '!', 'C' or '-', not '" + m + "'");
            r.event = e.empty() || e == "-" ? ' ' : e[0];
            // The casts make bytes from 0x80 up fail the upper limit whether or not char is
            // signed.
            if (e.size() > 1 || (unsigned char)r.event < 0x20 || (unsigned char)r.event > 0x7E)
                return fail("reading: event must be one printable character, not '" + e + "'");
            if (!extra.empty()) return fail("reading: unexpected '" + extra + "'");
            pending.push_back(r);
            if ((int)pending.size() > MAX_READINGS) return fail("more than 999 readings");
        } else if (int w = load_wire_key(key, val, s)) {
            // Both 1 and -1 enter this branch, and only 0, a key that is not a wire fault, goes on
            // to the unknown key error.
            if (w < 0) return bad();
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    // make_readings clears the list, so mixed lines would lose the readings given by hand. Even
    // "generate = 0" counts as a generate line.
    if (generate >= 0 && !pending.empty()) {
        line_no = pending[0].line;
        return fail("'generate' and 'reading' lines cannot be mixed");
    }
    if (clock_now) {
        s.clock_date.clear();
        s.clock_time.clear();
    } else {
        s.clock_date = fmt_date(clock, s.day_first);
        s.clock_time = fmt_time(clock, s.hour24);
    }
    // Values are checked at the end, once the units are known whatever the key order.
    for (const PendingReading &r : pending) {
        if (!value_ok(r.value, s.mmol)) {
            line_no = r.line;
            return fail(std::string("reading: bad value '") + r.value + "' for " +
                        (s.mmol ? "mmol/L (like 5.6, HI or 5.6?)" : "mg/dL (like 120, HI or 120?)"));
        }
        // Readings keep the file's order and nothing sorts them, so the file itself must list the
        // newest first.
        s.readings.push_back(make_reading(r.when, r.value, r.mark, r.event, s));
    }
    // Must follow the clock texts set above, which the generated times start from.
    if (generate >= 0) make_readings(s, generate);
    out = s;
    return true;
}

bool save_scenario(const std::string &path, const Scenario &s, std::string &err)
{
    std::ofstream f(path);
    if (!f) { err = path + ": cannot be written"; return false; }
    Civil c;
    std::string serial = s.serial;
    while (!serial.empty() && serial.back() == ' ') serial.pop_back();
    f << "# metersim scenario\n"
      << "baud = " << s.baud << "\n"
      << "units = " << (s.mmol ? "mmol/L" : "mg/dL") << "\n"
      << "date_format = " << (s.day_first ? "D.M.Y" : "M.D.Y") << "\n"
      << "time_format = " << (s.hour24 ? "24" : "12") << "\n"
      << "language = " << s.language << "\n"
      << "serial = " << serial << "\n";
    // Written in ISO form, so the clock line does not depend on the date and time formats.
    if (parse_date(s.clock_date, s.day_first, c) && parse_time(s.clock_time, s.hour24, c))
        f << "clock = " << fmt_iso(c) << "\n";
    else
        f << "clock = now\n";
    f << "header_quote = " << (s.header_quote ? "yes" : "no") << "\n"
      << "strip_code = " << s.strip_code << "\n"
      << "beep = " << (s.nobeep ? "off" : "on") << "\n"
      << "punctuation = " << (s.comma ? "comma" : "point") << "\n"
      << "mode = " << s.mode << "\n"
      << "chk_min = " << s.chk_min << "\n"
      << "chk_max = " << s.chk_max << "\n";
    // Faults only when set, so a plain meter's file stays short.
    if (s.bad_checksum_reply) f << "bad_checksum_reply = " << s.bad_checksum_reply << "\n";
    if (s.silent) f << "silent = yes\n";
    if (s.silent_after >= 0) f << "silent_after = " << s.silent_after << "\n";
    if (s.dump_pause_after >= 0)
        f << "dump_pause_after = " << s.dump_pause_after << "\n"
          << "dump_pause_ms = " << s.dump_pause_ms << "\n";
    if (s.drop_every) f << "drop_every = " << s.drop_every << "\n";
    if (s.damaged_line >= 0) f << "damaged_line = " << s.damaged_line << "\n";
    // Loading a file without this key leaves the field at a new Scenario's own value, so 2000 here
    // and that default have to agree.
    if (s.idle_line_ms != 2000) f << "idle_line_ms = " << s.idle_line_ms << "\n";
    if (s.dump_line_gap_ms) f << "dump_line_gap_ms = " << s.dump_line_gap_ms << "\n";
    // 0 stands for "setting" and is left out; 12 and 24 are written as the words load_scenario
    // reads.
    if (s.clock_reply) f << "clock_reply = " << s.clock_reply << "\n";
    save_wire_keys(f, s);
    save_line_faults(f, s);
    f << "# readings, newest first: date time value [mark [event]]\n";
    for (const Reading &r : s.readings) {
        Civil rc;
        // Readings hold their times as text, so they are parsed back in the formats they were made
        // with. One that does not parse has no ISO form and is passed over.
        if (!parse_date(r.date, s.day_first, rc) || !parse_time(r.time, s.hour24, rc)) continue;
        f << "reading = " << fmt_iso(rc) << " " << r.value << " "
          << (r.mark == ' ' ? '-' : r.mark) << " " << (r.event == ' ' ? '-' : r.event) << "\n";
    }
    // Output is buffered, so a full disk may show only once it is flushed; the test below needs
    // this first.
    f.flush();
    if (!f) { err = path + ": write failed"; return false; }
    return true;
}

}  // namespace metersim
