// The meter model: command recognition, settings, clock, readings, and the paced
// output queue with its faults.
#include "meter.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "civil.h"
#include "lines.h"
#include "wire.h"

namespace metersim {

namespace {

constexpr uint64_t RESYNC_US = 500000;     // a pause this long inside a command drops it
constexpr uint64_t REPLY_DELAY_US = 2000;  // the meter's time to think before it answers
constexpr size_t DMT_MAX = 40;             // a clock command longer than this is noise

enum Kind : uint8_t { IDLE, REPLY, JUNK };

struct Byte {
    unsigned char c;
    uint64_t start_us;   // first bit on the wire
    uint64_t due_us;     // last bit on the wire: the byte has arrived
    int baud;            // the meter's speed while it was sent
    Kind kind;
};

// A stored reading: as loaded, plus its moment when its texts could be read, so that
// it can be shown again in other display formats.
struct Rec {
    Reading orig;
    bool timed;
    Civil when;
};

uint64_t byte_ns(int baud) { return (10000000000ull + (uint64_t)baud / 2) / (uint64_t)baud; }

// A value text in other units: mg/dL = mmol/L x 18. HI and texts that are no number
// stay as they are; a trailing '?' stays.
std::string convert_value(const std::string &v, bool to_mmol)
{
    std::string b = v;
    bool q = !b.empty() && b.back() == '?';
    if (q) b.pop_back();
    if (b.empty() || b[0] < '0' || b[0] > '9') return v;
    char out[16];
    if (to_mmol) snprintf(out, sizeof out, "%.1f", atoi(b.c_str()) / 18.0);
    else snprintf(out, sizeof out, "%d", (int)(atof(b.c_str()) * 18.0 + 0.5));
    return std::string(out) + (q ? "?" : "");
}

// Two characters of a command as a number: digits, or a blank then a digit.
bool cmd_two(const std::string &t, size_t at, int &v)
{
    char a = t[at], b = t[at + 1];
    if (a == ' ') a = '0';
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    v = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

struct Meter::Impl {
    Scenario cur;                        // settings and readings as now
    bool orig_mmol, orig_day_first, orig_hour24;
    std::vector<Rec> recs;
    int baud;                            // the meter's line speed
    int next_baud = 0;                   // a new speed, from baud_at_ns on
    uint64_t baud_at_ns = 0;
    int host = 0;                        // the host side's speed
    int64_t clock_base_s;                // the clock read clock_base_s at clock_base_us
    uint64_t clock_base_us;
    std::string cmd;                     // command bytes collected so far
    uint64_t cmd_last_us = 0;
    std::vector<std::string> log;
    std::deque<Byte> q;                  // bytes on their way out, in order
    uint64_t free_ns;                    // the line is free after the last queued byte
    uint64_t last_rx_us;
    int replies = 0;                     // replies sent, for the bad-checksum fault
    uint64_t sent = 0;                   // bytes sent, for the dropped-byte fault
    bool idle_time_next = true;          // idle lines alternate: time, date

    void settle(uint64_t now_us)
    {
        if (next_baud && now_us * 1000 >= baud_at_ns) {
            baud = next_baud;
            next_baud = 0;
        }
    }
    int baud_at(uint64_t t_ns) const { return next_baud && t_ns >= baud_at_ns ? next_baud : baud; }

    // The clock reply's form: the scenario's own when it has one, else the setting's.
    bool reply_hour24(void) const
    {
        return cur.clock_reply ? cur.clock_reply == 24 : cur.hour24;
    }

    Civil clock_now(uint64_t now_us) const
    {
        int64_t gone = now_us >= clock_base_us ? (int64_t)((now_us - clock_base_us) / 1000000)
                                               : -(int64_t)((clock_base_us - now_us) / 1000000);
        return from_secs(clock_base_s + gone);
    }

    void queue(const std::string &l, Kind k, uint64_t start_ns)
    {
        uint64_t t = start_ns > free_ns ? start_ns : free_ns;
        for (unsigned char c : l) {
            int b = baud_at(t);
            Byte y{c, t / 1000, 0, b, k};
            t += byte_ns(b);
            y.due_us = (t + 999) / 1000;
            q.push_back(y);
        }
        free_ns = t;
    }

    // A reply that has not started yet never waits behind an idle line that has not
    // started either: such an idle line is withdrawn. One already on the wire finishes.
    void withdraw_idle(uint64_t now_us)
    {
        if (q.empty() || q.front().kind != IDLE || q.back().kind != IDLE) return;
        if (q.front().start_us <= now_us) return;
        q.clear();
        free_ns = now_us * 1000;
    }

    Reading shown(const Rec &r) const
    {
        Reading out = r.orig;
        if (r.timed && (cur.day_first != orig_day_first || cur.hour24 != orig_hour24)) {
            out.day = day_name(r.when);
            out.date = fmt_date(r.when, cur.day_first);
            out.time = fmt_time(r.when, cur.hour24);
        }
        if (cur.mmol != orig_mmol) out.value = convert_value(r.orig.value, cur.mmol);
        return out;
    }

    void refresh_state(uint64_t now_us)
    {
        cur.readings.clear();
        for (const Rec &r : recs) cur.readings.push_back(shown(r));
        Civil c = clock_now(now_us);
        cur.clock_date = fmt_date(c, cur.day_first);
        cur.clock_time = fmt_time(c, cur.hour24);
    }

    // Sends one reply line; counts it for the bad-checksum fault.
    void reply(const std::string &text, uint64_t now_us)
    {
        bool wrong = ++replies == cur.bad_checksum_reply;
        uint64_t start = reply_start_ns(now_us);
        queue(lf_ended(with_tail(text, false, wrong)), REPLY, start);
    }

    void dump(uint64_t now_us)
    {
        bool wrong = ++replies == cur.bad_checksum_reply;
        uint64_t start = reply_start_ns(now_us);
        int count = (int)recs.size();
        const Civil now = clock_now(now_us);
        std::string before = wire_before_dump(cur, now);      // the cable's faults: wire.h
        if (!before.empty()) queue(before, REPLY, start);
        for (int j = 0; j <= count; j++) {
            uint64_t at = start > free_ns ? start : free_ns;
            if (j > 0) at += (uint64_t)cur.dump_line_gap_ms * 1000000;
            if (j == cur.dump_pause_after) at += (uint64_t)cur.dump_pause_ms * 1000000;
            std::string line = j == 0 ? with_tail(header_text(cur, count), true, wrong)
                                      : with_tail(reading_text(shown(recs[j - 1]), cur.mmol), true,
                                                  j - 1 == cur.damaged_line);
            queue(wire_dump_line(cur, j, line, now), REPLY, at);
        }
    }

    void set_clock(const std::string &c, uint64_t now_us)
    {
        // "DMT" MM?DD?YY " " HH?MM?SS CR: the date always month first, 24 hours.
        Civil n;
        int yy;
        if (c.size() == 21 && cmd_two(c, 3, n.mo) && cmd_two(c, 6, n.d) && cmd_two(c, 9, yy) &&
            cmd_two(c, 12, n.h) && cmd_two(c, 15, n.mi) && cmd_two(c, 18, n.s)) {
            n.y = yy >= 90 ? 1900 + yy : 2000 + yy;
            // An impossible date or time (February 31, hour 25) leaves the clock as it
            // was rather than rolling it into some other day.
            if (civil_valid(n)) {
                clock_base_s = to_secs(n);
                clock_base_us = now_us;
            }
        }
        refresh_state(now_us);
        reply(clock_line('T', clock_now(now_us), cur.day_first, reply_hour24()), now_us);
    }

    // "DMS" letter code: '?' reports; a code changes the setting. An unknown code
    // changes nothing and the reply shows the setting as it stands; an unknown letter
    // gets no reply at all.
    void setting(char letter, char code, uint64_t now_us)
    {
        bool ask = code == '?';
        std::string value;
        int d = code - '0';
        switch (letter) {
        case 'L':
            if (!ask && d >= 0 && d <= 8) cur.language = d;
            value = language_text(cur.language);
            break;
        case 'S': {
            int v = -1;
            if (code >= '0' && code <= '9') v = code - '0';
            else if (code >= 'a' && code <= 'f') v = code - 'a' + 10;
            else if (code >= 'A' && code <= 'F') v = code - 'A' + 10;
            if (!ask && v >= 0) cur.strip_code = v + 1;
            char b[8];
            snprintf(b, sizeof b, "CODE%2d", cur.strip_code);
            value = b;
            break;
        }
        case 'U':
            if (!ask && (d == 0 || d == 1)) cur.mmol = d == 1;
            value = cur.mmol ? "MMOL/L" : "MG/DL ";
            break;
        case 'B':
            if (!ask && (d == 0 || d == 1)) cur.nobeep = d == 1;
            value = cur.nobeep ? "NOBEEP" : " BEEP ";
            break;
        case 'P':
            if (!ask && (d == 0 || d == 1)) cur.comma = d == 1;
            value = cur.comma ? "COMMA " : "DEC PT";
            break;
        case 'D':
            if (!ask && (d == 0 || d == 1)) cur.day_first = d == 1;
            value = cur.day_first ? " D.M.Y" : " M.D.Y";
            break;
        case 'T':
            if (!ask && (d == 0 || d == 1)) cur.hour24 = d == 1;
            value = cur.hour24 ? "24:00 " : "AM/PM ";
            break;
        case 'R': {
            static const int speeds[4] = {9600, 300, 1200, 2400};
            int want = !ask && d >= 0 && d <= 3 ? speeds[d] : 0;
            if (want) cur.baud = want;
            value = baud_text(cur.baud);
            refresh_state(now_us);
            reply(std::string("S") + letter + (char)code + " \"" + value, now_us);
            // The new speed takes effect once the reply has gone out at the old one.
            if (want && want != baud_at(free_ns)) {
                next_baud = want;
                baud_at_ns = free_ns;
            }
            return;
        }
        case 'C':
            if (!ask && d >= 0 && d <= 3) cur.mode = d;
            value = mode_text(cur.mode);
            break;
        default:
            return;
        }
        refresh_state(now_us);
        reply(std::string("S") + letter + (char)code + " \"" + value, now_us);
    }

    // A meter that fell silent (unplugged, switched off) after silent_after commands:
    // from then on it answers nothing and shows no display lines.
    bool gone(void) const
    {
        return cur.silent || (cur.silent_after >= 0 && (int)log.size() >= cur.silent_after);
    }

    void command(uint64_t now_us)
    {
        bool answer = !gone();
        log.push_back(cmd);
        std::string c = cmd;
        cmd.clear();
        if (!answer) return;
        switch (c[2]) {
        case 'F':
            reply(clock_line('F', clock_now(now_us), cur.day_first, reply_hour24()), now_us);
            break;
        case 'P':
            dump(now_us);
            break;
        case 'Z':
            recs.clear();
            refresh_state(now_us);
            reply("Z \"MEMORY ERASED", now_us);
            break;
        case 'T':
            set_clock(c, now_us);
            break;
        case 'S':
            setting(c[3], c[4], now_us);
            break;
        }
    }

    // Collects command bytes; a byte that fits no command drops what was collected.
    void hear(unsigned char c, uint64_t now_us)
    {
        if (!cmd.empty() && now_us - cmd_last_us > RESYNC_US) cmd.clear();
        cmd_last_us = now_us;
        size_t n = cmd.size();
        bool fits = (n == 0 && c == 'D') || (n == 1 && c == 'M') ||
                    (n == 2 && (c == 'F' || c == 'P' || c == 'Z' || c == 'S' || c == 'T')) ||
                    (n >= 3);
        if (!fits) {
            cmd.clear();
            if (c == 'D') cmd += (char)c;
            return;
        }
        cmd += (char)c;
        n++;
        if (n == 3 && (c == 'F' || c == 'P' || c == 'Z')) command(now_us);
        else if (n == 5 && cmd[2] == 'S') command(now_us);
        else if (n > 3 && cmd[2] == 'T') {
            if (c == '\r') command(now_us);
            else if (n >= DMT_MAX) cmd.clear();
        }
    }

    // ---- line faults: a late meter, an echo, LF line ends, junk at a speed change ----

    // When a reply starts. A late meter (reply_delay_ms) goes on showing its display
    // lines while it prepares the reply, so they reach the program first.
    uint64_t reply_start_ns(uint64_t now_us)
    {
        uint64_t start = (now_us + REPLY_DELAY_US + (uint64_t)cur.reply_delay_ms * 1000) * 1000;
        if (cur.reply_delay_ms <= 0) return start;
        for (;;) {
            uint64_t ref = free_ns / 1000 > now_us ? free_ns / 1000 : now_us;
            uint64_t at_us = ref + (uint64_t)cur.idle_line_ms * 1000;
            Civil c = clock_now(at_us);
            std::string l = idle_time_next ? idle_time_line(c, cur.hour24)
                                           : idle_date_line(c, cur.day_first);
            if (at_us * 1000 + l.size() * byte_ns(baud) > start) break;
            queue(l, IDLE, at_us * 1000);
            idle_time_next = !idle_time_next;
        }
        return start;
    }

    // A command reply as an LF-only meter sends it: its carriage return a line feed.
    std::string lf_ended(std::string line) const
    {
        if (cur.lf_replies && !line.empty() && line.back() == '\r') line.back() = '\n';
        return line;
    }

    // An echoing line: the byte heard goes straight back, at the meter's speed.
    void echo(unsigned char c, uint64_t now_us)
    {
        if (cur.echo) queue(std::string(1, (char)c), REPLY, now_us * 1000);
    }

    // The junk a host reads for a while after it changed to a speed that is not the
    // meter's: speed_garbage short lines of high bytes, each ended by a carriage
    // return, at the host's own speed (so they reach it). They go before everything
    // the meter has queued.
    void speed_junk(int host_baud, uint64_t now_us)
    {
        if (cur.speed_garbage <= 0 || host_baud <= 0 || host_baud == baud_at(now_us * 1000))
            return;
        static const unsigned char junk[] = {0x80, 0xF8, 0x1C, 0xE6, 0xFE, 0x0D};
        std::deque<Byte> j;
        uint64_t t = now_us * 1000 + 500000;       // half a millisecond after the change
        for (int n = 0; n < cur.speed_garbage; n++)
            for (unsigned char c : junk) {
                Byte y{c, t / 1000, 0, host_baud, JUNK};
                t += byte_ns(host_baud);
                y.due_us = (t + 999) / 1000;
                j.push_back(y);
            }
        q.insert(q.begin(), j.begin(), j.end());
    }

    void schedule_idle(uint64_t now_us)
    {
        if (!q.empty() || gone()) return;
        if (!cmd.empty() && now_us - cmd_last_us > RESYNC_US) cmd.clear();
        uint64_t ref = free_ns / 1000;
        if (last_rx_us > ref) ref = last_rx_us;
        if (!cmd.empty() && cmd_last_us + RESYNC_US > ref) ref = cmd_last_us + RESYNC_US;
        uint64_t start_us = ref + (uint64_t)cur.idle_line_ms * 1000;
        Civil c = clock_now(start_us);
        queue(idle_time_next ? idle_time_line(c, cur.hour24) : idle_date_line(c, cur.day_first),
              IDLE, start_us * 1000);
        idle_time_next = !idle_time_next;
    }
};

Meter::Meter(const Scenario &s, uint64_t now_us) : p(new Impl)
{
    p->cur = s;
    p->cur.serial.resize(9, ' ');
    p->orig_mmol = s.mmol;
    p->orig_day_first = s.day_first;
    p->orig_hour24 = s.hour24;
    for (const Reading &r : s.readings) {
        Rec rec{r, false, Civil{}};
        rec.timed = parse_date(r.date, s.day_first, rec.when) &&
                    parse_time(r.time, s.hour24, rec.when);
        p->recs.push_back(rec);
    }
    p->baud = s.baud == 2400 || s.baud == 1200 || s.baud == 300 ? s.baud : 9600;
    p->cur.baud = p->baud;
    p->clock_base_s = to_secs(start_clock(s));
    p->clock_base_us = now_us;
    p->free_ns = now_us * 1000;
    p->last_rx_us = now_us;
    p->refresh_state(now_us);
}

Meter::~Meter() { delete p; }

void Meter::host_speed(int baud, uint64_t now_us)
{
    p->settle(now_us);
    if (baud != p->host) p->speed_junk(baud, now_us);
    p->host = baud;
}

void Meter::receive(unsigned char c, uint64_t now_us)
{
    p->settle(now_us);
    if (p->host != p->baud_at(now_us * 1000)) return;   // at another speed: heard nothing
    p->last_rx_us = now_us;
    p->withdraw_idle(now_us);
    p->echo(c, now_us);
    p->hear(c, now_us);
}

uint64_t Meter::next_time(uint64_t now_us)
{
    p->settle(now_us);
    p->schedule_idle(now_us);
    return p->q.empty() ? UINT64_MAX : p->q.front().due_us;
}

int Meter::transmit(uint64_t now_us, unsigned char *out, int cap)
{
    int n = 0;
    p->settle(now_us);
    p->schedule_idle(now_us);
    while (n < cap && !p->q.empty() && p->q.front().due_us <= now_us) {
        Byte b = p->q.front();
        p->q.pop_front();
        p->sent++;
        bool dropped = p->cur.drop_every > 0 && p->sent % (uint64_t)p->cur.drop_every == 0;
        if (!dropped && b.baud == p->host) out[n++] = b.c;
        p->schedule_idle(now_us);
    }
    return n;
}

const std::vector<std::string> &Meter::log(void) const { return p->log; }

const Scenario &Meter::state(void) const { return p->cur; }

int Meter::line_speed(uint64_t now_us)
{
    p->settle(now_us);
    return p->baud;
}

std::string Meter::clock_text(uint64_t now_us) const { return fmt_iso(p->clock_now(now_us)); }

}  // namespace metersim
