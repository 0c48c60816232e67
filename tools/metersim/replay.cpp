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

// The trace stamps received bytes when the program read them, which may be after it sent
// its next command (the line feed of the dump's last line sits in the buffer while the
// program pauses). Bytes that arrived sooner after a command than the line could carry
// them were on their way before it: they go back in front of the command, due right
// after what came before.
static void put_in_line_order(std::vector<TraceEvent> &ev)
{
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
    return true;
}

std::vector<std::string> Replay::take_commands(void)
{
    std::vector<std::string> r;
    r.swap(done_cmds);
    return r;
}

// The recorded bytes due now are handed out, at the recorded speed only.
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
    off = 0;
}

void Replay::diverge(const std::string &received, uint64_t now_us)
{
    // Where the differing command starts: at the recording's command in progress.
    size_t start = cur;
    std::string recorded;
    if (cur >= ev.size()) {
        recorded = "the end of the recording";
    } else if (ev[cur].kind == TraceEvent::SPEED) {
        recorded = "speed " + std::to_string(ev[cur].baud) + " baud";
    } else {
        // Back over the events of the command in progress, then its whole text.
        size_t have = cmd_seen.size();
        while (have > 0 && start > 0) {
            size_t k = start - 1;
            if (ev[k].kind == TraceEvent::SENT) {
                if (ev[k].bytes.size() > have) break;
                have -= ev[k].bytes.size();
            }
            start = k;
        }
        while (start < ev.size() && ev[start].kind != TraceEvent::SENT) start++;
        std::string stream;
        for (size_t i = start; i < ev.size() && ev[i].kind != TraceEvent::SPEED; i++)
            if (ev[i].kind == TraceEvent::SENT) stream += ev[i].bytes;
        size_t n = command_length(stream, 0);
        recorded = quoted(stream.substr(0, n ? n : stream.size()));
    }
    div_event = start < ev.size() ? (size_t)ev[start].number : 0;
    int line = start < ev.size() ? ev[start].line : 0;
    why = "replay: the program differs from the recording at event " +
          (start < ev.size() ? std::to_string(div_event) + " (line " +
           std::to_string(line) + ")" : std::string("past the last")) +
          ": recorded " + recorded + ", received ";
    got = received;
    if (received.empty() || received[0] == '\x01') {
        st = DIVERGED;                         // a speed change: nothing to gather
        why += received.substr(received.empty() ? 0 : 1);
        return;
    }
    st = GATHERING;
    gather_until = now_us + GATHER_US;
    if (command_length(got, 0) == got.size()) finish_divergence();
}

void Replay::finish_divergence(void)
{
    why += quoted(got);
    st = DIVERGED;
}

void Replay::host_speed(int baud, uint64_t now_us)
{
    if (baud == host) return;
    int was = host;
    host = baud;
    if (st != PLAYING || !meter_speed(baud)) return;   // a closed line: nothing heard
    // What the recording had before this change went out at the speed before it.
    int now_host = host;
    host = was;
    flush_received();
    host = now_host;
    if (cur < ev.size() && ev[cur].kind == TraceEvent::SPEED && ev[cur].baud == baud) {
        rec_speed = baud;
        consume(now_us);
        settle(now_us);
        return;
    }
    diverge(std::string("\x01") + "a speed change to " + std::to_string(baud) + " baud",
            now_us);
}

void Replay::receive(unsigned char c, uint64_t now_us)
{
    if (st == GATHERING) {
        got += (char)c;
        gather_until = now_us + GATHER_US;
        if (command_length(got, 0) == got.size() || got.size() >= 40) finish_divergence();
        return;
    }
    if (st != PLAYING) return;
    flush_received();                  // the program did not wait for them: send now
    settle(now_us);
    if (cur >= ev.size() || ev[cur].kind != TraceEvent::SENT) {
        cmd_seen.clear();
        diverge(std::string(1, (char)c), now_us);
        return;
    }
    if ((unsigned char)ev[cur].bytes[off] != c) {
        diverge(cmd_seen + (char)c, now_us);
        return;
    }
    cmd_seen += (char)c;
    if (++off == ev[cur].bytes.size()) consume(now_us);
    size_t n = command_length(cmd_seen, 0);
    if (n != 0 && n <= cmd_seen.size()) {
        done_cmds.push_back(cmd_seen.substr(0, n));
        cmd_seen.erase(0, n);
    }
}

uint64_t Replay::next_time(uint64_t now_us)
{
    if (!outbox.empty()) return now_us;
    if (st == GATHERING) return gather_until;
    if (st != PLAYING) return UINT64_MAX;
    settle(now_us);
    if (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED)
        return due(cur);
    return UINT64_MAX;
}

std::string Replay::transmit(uint64_t now_us)
{
    if (st == GATHERING && now_us >= gather_until) finish_divergence();
    if (st == PLAYING) {
        settle(now_us);
        while (cur < ev.size() && ev[cur].kind == TraceEvent::RECEIVED &&
               due(cur) <= now_us) {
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
