// The recorded session played back: reading the trace, and the replay's state machine.
#include "replay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace metersim {

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes the trace's escapes; bytes marked \~HH (received with a line error) are left
// out. False on a broken escape.
bool unescape(const std::string &s, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\') { out += s[i]; continue; }
        if (++i >= s.size()) return false;
        char c = s[i];
        if (c == '\\') out += '\\';
        else if (c == 'r') out += '\r';
        else if (c == 'n') out += '\n';
        else if (c == 'x' || c == '~') {
            if (i + 2 >= s.size()) return false;
            int h = hex_digit(s[i + 1]), l = hex_digit(s[i + 2]);
            if (h < 0 || l < 0) return false;
            if (c == 'x') out += (char)(h * 16 + l);
            i += 2;
        } else return false;
    }
    return true;
}

std::string quoted(const std::string &cmd)
{
    std::string q = "\"";
    for (unsigned char c : cmd) {
        char esc[8];
        if (c == '\r') q += "\\r";
        else if (c < 0x20 || c > 0x7E || c == '\\' || c == '"') {
            snprintf(esc, sizeof esc, "\\x%02X", c);
            q += esc;
        } else q += (char)c;
    }
    return q + "\"";
}

bool meter_speed(int b) { return b == 9600 || b == 2400 || b == 1200 || b == 300; }

constexpr uint64_t GATHER_US = 200000;   // quiet that ends a differing command
constexpr uint64_t TURN_US = 2000;       // a fast replay's least gap after a trigger

}  // namespace

size_t command_length(const std::string &t, size_t pos)
{
    size_t left = t.size() - pos;
    if (left == 0) return 0;
    if (t[pos] != 'D') return 1;
    if (left < 2) return 0;
    if (t[pos + 1] != 'M') return 1;
    if (left < 3) return 0;
    switch (t[pos + 2]) {
    case 'F': case 'P': case 'Z': return 3;
    case 'S': return left >= 5 ? 5 : 0;
    case 'T':
        for (size_t i = pos + 3; i < t.size() && i < pos + 40; i++)
            if (t[i] == '\r') return i - pos + 1;
        return left >= 40 ? 40 : 0;
    default: return 3;
    }
}

bool parse_trace(const std::string &text, std::vector<TraceEvent> &out, std::string &err)
{
    out.clear();
    std::istringstream in(text);
    std::string ln;
    int line = 0, number = 0;
    while (std::getline(in, ln)) {
        line++;
        if (ln.empty() || ln[0] == '#') continue;
        number++;
        char *end;
        errno = 0;
        unsigned long long us = strtoull(ln.c_str(), &end, 10);
        if (end == ln.c_str() || *end != ' ' || errno) {
            err = "line " + std::to_string(line) + ": no time stamp";
            return false;
        }
        std::string rest = end + 1;
        size_t sp = rest.find(' ');
        std::string word = rest.substr(0, sp);
        std::string arg = sp == std::string::npos ? "" : rest.substr(sp + 1);
        TraceEvent e;
        e.us = us;
        e.number = number;
        e.line = line;
        if (word == ">" || word == "<") {
            if (!unescape(arg, e.bytes)) {
                err = "line " + std::to_string(line) + ": broken escape";
                return false;
            }
            e.kind = word == ">" ? TraceEvent::SENT : TraceEvent::RECEIVED;
            if (e.bytes.empty()) continue;
        } else if (word == "speed") {
            e.kind = TraceEvent::SPEED;
            e.baud = atoi(arg.c_str());
            if (!meter_speed(e.baud)) {
                err = "line " + std::to_string(line) + ": speed " + arg + " is no meter's";
                return false;
            }
        } else if (word == "open" || word == "open-error" || word == "close" ||
                   word == "put-timeout") {
            continue;                          // not seen on a pseudo-terminal
        } else {
            err = "line " + std::to_string(line) + ": unknown event \"" + word + "\"";
            return false;
        }
        out.push_back(e);
    }
    return true;
}

bool load_trace(const std::string &path, std::vector<TraceEvent> &out, std::string &err)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err = path + ": " + strerror(errno);
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!parse_trace(ss.str(), out, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}

// A meter finishes the line it has on the wire before it answers a command. So when the
// bytes read before a command stop inside a line (or between its CR and LF), the bytes
// that end that line, read only after the command, were sent before it: they go back in
// front of the command, with what came before.
static void finish_lines_first(std::vector<TraceEvent> &ev)
{
    for (size_t i = 1; i < ev.size(); i++) {
        if (ev[i].kind != TraceEvent::SENT || ev[i - 1].kind != TraceEvent::RECEIVED) continue;
        size_t k = i;                              // the command's bytes run to k
        while (k < ev.size() && ev[k].kind == TraceEvent::SENT) k++;
        if (k == ev.size() || ev[k].kind != TraceEvent::RECEIVED) continue;
        std::string &before = ev[i - 1].bytes, &after = ev[k].bytes;
        if (before.empty() || after.empty() || before.back() == '\n') continue;
        size_t end;
        if (before.back() == '\r')
            end = after[0] == '\n' ? 1 : 0;       // the LF of a CR LF
        else {
            end = after.find('\r');               // the rest of the line, CR (LF) included
            if (end == std::string::npos) continue;
            end += end + 1 < after.size() && after[end + 1] == '\n' ? 2 : 1;
        }
        if (end == 0) continue;
        before += after.substr(0, end);
        after.erase(0, end);
        if (after.empty()) ev.erase(ev.begin() + (long)k);
    }
}

// The trace stamps received bytes when the program read them, which may be after it sent
// its next command (the line feed of the dump's last line sits in the buffer while the
// program pauses). Bytes that arrived sooner after a command than the line could carry
// them were on their way before it: they go back in front of the command, due right
// after what came before.
static void put_in_line_order(std::vector<TraceEvent> &ev)
{
    finish_lines_first(ev);
    int speed = 9600;
    for (size_t i = 0; i < ev.size(); i++) {
        if (ev[i].kind == TraceEvent::SPEED) speed = ev[i].baud;
        if (ev[i].kind != TraceEvent::RECEIVED) continue;
        uint64_t wire = (uint64_t)ev[i].bytes.size() * 10000000u / (uint64_t)speed;
        size_t j = i;
        while (j > 0 && ev[j - 1].kind == TraceEvent::SENT && ev[i].us - ev[j - 1].us < wire)
            j--;
        if (j == i || j == 0) continue;
        TraceEvent e = ev[i];
        e.us = ev[j - 1].us + wire;
        ev.erase(ev.begin() + (long)i);
        ev.insert(ev.begin() + (long)j, e);
    }
}

Replay::Replay(std::vector<TraceEvent> events, bool fast_, uint64_t now_us)
    : ev(std::move(events)), fast(fast_), anchor_now(now_us)
{
    put_in_line_order(ev);
    if (!ev.empty()) anchor_rec = ev[0].us;
}

// When the recorded bytes after the last trigger are due. Fast: gaps are cut to 2 ms, a
// meter's turn-round, rather than to nothing, so that a reply never overtakes the
// program's reset of its receive state after the command's last byte.
uint64_t Replay::due(size_t i) const
{
    uint64_t gap = ev[i].us > anchor_rec ? ev[i].us - anchor_rec : 0;
    if (fast && gap > TURN_US) gap = TURN_US;
    return anchor_now + gap;
}

bool Replay::triggers_done(void) const
{
    for (size_t i = cur; i < ev.size(); i++)
        if (ev[i].kind != TraceEvent::RECEIVED) return false;
    return cmd_seen.empty();
}

std::vector<std::string> Replay::take_commands(void)
{
    std::vector<std::string> r;
    r.swap(done_cmds);
    return r;
}

// The recorded bytes up to the next trigger go out now, at the recorded speed only.
void Replay::flush_received(void)
{
    while (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED) {
        if (host == rec_speed) outbox += ev[cur].bytes;
        cur++;
    }
}

// A recorded speed change to the speed the line already has is met at once: setting
// the same speed again shows nothing on a pseudo-terminal.
void Replay::settle(uint64_t now_us)
{
    while (st == PLAYING && cur < ev.size() && ev[cur].kind == TraceEvent::SPEED &&
           ev[cur].baud == host) {
        rec_speed = host;
        consume(now_us);
    }
}

void Replay::consume(uint64_t now_us)
{
    anchor_rec = ev[cur].us;
    anchor_now = now_us;
    cur++;
}

// The recorded command whose first byte is ev[at] (a SENT event): its text by the
// meter's command lengths, and the event of its last byte. False when the recording
// ends (or changes speed) before the command is whole: what there is is the command.
bool Replay::recorded_command(size_t at, std::string &text, size_t &last) const
{
    text.clear();
    last = at;
    for (size_t i = at; i < ev.size() && ev[i].kind != TraceEvent::SPEED; i++) {
        if (ev[i].kind != TraceEvent::SENT) continue;
        text += ev[i].bytes;
        last = i;
        size_t n = command_length(text, 0);
        if (n != 0 && n <= text.size()) return true;
    }
    return !text.empty();
}

void Replay::diverge(const std::string &received)
{
    std::string recorded, c;
    size_t last;
    if (cur >= ev.size()) recorded = "the end of the recording";
    else if (ev[cur].kind == TraceEvent::SPEED)
        recorded = "speed " + std::to_string(ev[cur].baud) + " baud";
    else if (recorded_command(cur, c, last)) recorded = quoted(c);
    why = "replay: the program differs from the recording at ";
    if (cur < ev.size())
        why += "event " + std::to_string(ev[cur].number) + " (line " +
               std::to_string(ev[cur].line) + ")";
    else
        why += "its end";
    why += ": recorded " + recorded + ", received " + received;
    st = DIVERGED;
}

// The reply to the last command met, sent again: the bytes the recording holds after
// it, with their gaps from it.
void Replay::answer_again(uint64_t now_us)
{
    for (size_t i = last_end + 1; i < ev.size() && ev[i].kind == TraceEvent::RECEIVED; i++) {
        uint64_t gap = ev[i].us - ev[last_end].us;
        if (fast && gap > TURN_US) gap = TURN_US;
        again.push_back({now_us + gap, ev[i].bytes});
    }
}

// Takes the program's bytes gathered in cmd_seen against the recording. quiet: the
// program has sent nothing for a while, so what is there is all of its command.
void Replay::match(uint64_t now_us, bool quiet)
{
    while (st == PLAYING && !cmd_seen.empty()) {
        std::string c;
        size_t last = 0;
        bool have = cur < ev.size() && ev[cur].kind == TraceEvent::SENT &&
                    recorded_command(cur, c, last);
        if (have && c.compare(0, cmd_seen.size(), cmd_seen, 0,
                              std::min(cmd_seen.size(), c.size())) == 0) {
            if (cmd_seen.size() < c.size()) return;          // more of it to come
            // The whole command, as recorded: bytes recorded in its midst go out
            // before its reply.
            for (size_t i = cur; i < last; i++)
                if (ev[i].kind == TraceEvent::RECEIVED && host == rec_speed)
                    outbox += ev[i].bytes;
            cur = last;
            consume(now_us);
            last_cmd = c;
            last_end = last;
            done_cmds.push_back(c);
            cmd_seen.erase(0, c.size());
            continue;
        }
        size_t n = command_length(cmd_seen, 0);
        if (n == 0 && !quiet && cmd_seen.size() < 40) {
            quiet_at = now_us + GATHER_US;                   // wait for its end
            return;
        }
        std::string got = n ? cmd_seen.substr(0, n) : cmd_seen;
        if (!last_cmd.empty() && got == last_cmd) {
            // The same command again (the settings screen asks the clock over and over
            // while it waits, as often as time allows): the same answer again.
            answer_again(now_us);
            done_cmds.push_back(got);
            cmd_seen.erase(0, got.size());
            continue;
        }
        if (have && c == last_cmd) {
            // The recording asked it more often than the program did: its further
            // repeats (and their replies) are passed over.
            while (cur < ev.size() && ev[cur].kind == TraceEvent::SENT &&
                   recorded_command(cur, c, last) && c == last_cmd) {
                cur = last + 1;
                while (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED) cur++;
                settle(now_us);
            }
            if (cur < ev.size() && ev[cur].kind == TraceEvent::SENT) continue;
        }
        diverge(quoted(got));
    }
}

void Replay::host_speed(int baud, uint64_t now_us)
{
    if (baud == host) return;
    if (st != PLAYING || !meter_speed(baud)) {     // a closed line: nothing heard
        host = baud;
        return;
    }
    flush_received();           // what came before this change went at the old speed
    host = baud;
    if (cur < ev.size() && ev[cur].kind == TraceEvent::SPEED && ev[cur].baud == baud) {
        rec_speed = baud;
        consume(now_us);
        settle(now_us);
        return;
    }
    diverge("a speed change to " + std::to_string(baud) + " baud");
}

void Replay::receive(unsigned char c, uint64_t now_us)
{
    if (st != PLAYING) return;
    flush_received();                  // the program did not wait for them: send now
    settle(now_us);
    cmd_seen += (char)c;
    quiet_at = 0;
    match(now_us, false);
}

uint64_t Replay::next_time(uint64_t now_us)
{
    if (!outbox.empty()) return now_us;
    if (st != PLAYING) return UINT64_MAX;
    settle(now_us);
    uint64_t t = UINT64_MAX;
    if (quiet_at) t = quiet_at;
    if (!again.empty() && again.front().due < t) t = again.front().due;
    if (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED && due(cur) < t) t = due(cur);
    return t;
}

std::string Replay::transmit(uint64_t now_us)
{
    if (st == PLAYING && quiet_at && now_us >= quiet_at) {
        quiet_at = 0;
        match(now_us, true);
    }
    if (st == PLAYING) {
        settle(now_us);
        while (!again.empty() && again.front().due <= now_us) {
            if (host == rec_speed) outbox += again.front().bytes;
            again.pop_front();
        }
        while (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED && due(cur) <= now_us) {
            if (host == rec_speed) outbox += ev[cur].bytes;
            cur++;
        }
        settle(now_us);
    }
    std::string out;
    out.swap(outbox);
    return out;
}

}  // namespace metersim
