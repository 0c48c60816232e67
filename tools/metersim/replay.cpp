// The recorded session played back: reading the trace, and the replay's state machine.
// The recording is read as it is played, a window of events at a time: a trace of many
// sessions is as large as the disk allows, and the replay holds only the events from the
// last command met to the next one.
#include "replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One line of a trace (line `line`, the `number`th event if it is one): 1 an event in e,
// 0 nothing to play (a comment, an event a pseudo-terminal does not show), -1 refused
// with err naming the line.
static int parse_line(const std::string &ln, int line, int number, TraceEvent &e,
                      std::string &err)
{
    if (ln.empty() || ln[0] == '#') return 0;
    char *end;
    errno = 0;
    unsigned long long us = strtoull(ln.c_str(), &end, 10);
    if (end == ln.c_str() || *end != ' ' || errno) {
        err = "line " + std::to_string(line) + ": no time stamp";
        return -1;
    }
    std::string rest = end + 1;
    size_t sp = rest.find(' ');
    std::string word = rest.substr(0, sp);
    std::string arg = sp == std::string::npos ? "" : rest.substr(sp + 1);
    e = TraceEvent{};
    e.us = us;
    e.number = number;
    e.line = line;
    if (word == ">" || word == "<") {
        if (!unescape(arg, e.bytes)) {
            err = "line " + std::to_string(line) + ": broken escape";
            return -1;
        }
        e.kind = word == ">" ? TraceEvent::SENT : TraceEvent::RECEIVED;
        return e.bytes.empty() ? 0 : 1;
    }
    if (word == "speed") {
        e.kind = TraceEvent::SPEED;
        e.baud = atoi(arg.c_str());
        if (!meter_speed(e.baud)) {
            err = "line " + std::to_string(line) + ": speed " + arg + " is no meter's";
            return -1;
        }
        return 1;
    }
    if (word == "open" || word == "open-error" || word == "close" || word == "put-timeout")
        return 0;                              // not seen on a pseudo-terminal
    err = "line " + std::to_string(line) + ": unknown event \"" + word + "\"";
    return -1;
}

// Counts the events of a text in file order, comments and lines not played included.
struct LineCount {
    int line = 0, number = 0;
    // The next line's count; false for a comment or an empty line, which are no event.
    bool next(const std::string &ln)
    {
        line++;
        if (ln.empty() || ln[0] == '#') return false;
        number++;
        return true;
    }
};

bool parse_trace(const std::string &text, std::vector<TraceEvent> &out, std::string &err)
{
    out.clear();
    std::istringstream in(text);
    std::string ln;
    LineCount n;
    while (std::getline(in, ln)) {
        n.next(ln);
        TraceEvent e;
        int r = parse_line(ln, n.line, n.number, e, err);
        if (r < 0) return false;
        if (r > 0) out.push_back(e);
    }
    return true;
}

namespace {

struct VectorSource : TraceSource {
    std::vector<TraceEvent> ev;
    size_t next_at = 0;
    explicit VectorSource(std::vector<TraceEvent> v) : ev(std::move(v))
    {
        for (const TraceEvent &e : ev) triggers += e.kind != TraceEvent::RECEIVED;
    }
    bool next(TraceEvent &e) override
    {
        if (next_at >= ev.size()) return false;
        e = std::move(ev[next_at++]);
        return true;
    }
};

// The trace file, read a line at a time. It was read through once on opening, so a
// line that does not parse now (the file changed since) ends the recording there.
struct FileSource : TraceSource {
    FILE *f = nullptr;
    char *buf = nullptr;
    size_t cap = 0;
    LineCount n;
    ~FileSource() override
    {
        if (f) fclose(f);
        free(buf);
    }
    // The next line without its line feed; false at the end.
    bool line(std::string &ln)
    {
        ssize_t k = getline(&buf, &cap, f);
        if (k < 0) return false;
        if (k > 0 && buf[k - 1] == '\n') k--;
        ln.assign(buf, (size_t)k);
        return true;
    }
    bool next(TraceEvent &e) override
    {
        std::string ln, err;
        while (line(ln)) {
            n.next(ln);
            int r = parse_line(ln, n.line, n.number, e, err);
            if (r < 0) return false;
            if (r > 0) return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<TraceSource> open_trace(const std::string &path, std::string &err)
{
    auto src = std::make_unique<FileSource>();
    src->f = fopen(path.c_str(), "re");
    if (!src->f) {
        err = path + ": " + strerror(errno);
        return nullptr;
    }
    // Once through to refuse a broken trace before anything plays, and to count the
    // triggers; then from the start again.
    std::string ln;
    TraceEvent e;
    while (src->line(ln)) {
        src->n.next(ln);
        int r = parse_line(ln, src->n.line, src->n.number, e, err);
        if (r < 0) {
            err = path + ": " + err;
            return nullptr;
        }
        if (r > 0) src->triggers += e.kind != TraceEvent::RECEIVED;
    }
    if (ferror(src->f)) {
        err = path + ": " + strerror(errno);
        return nullptr;
    }
    rewind(src->f);
    src->n = LineCount{};
    return src;
}

// A meter finishes the line it has on the wire before it answers a command. So when the
// bytes read before a command stop inside a line (or between its CR and LF), the bytes
// that end that line, read only after the command, were sent before it: they go back in
// front of the command, with what came before.
static void finish_line_first(std::string &before, std::string &after)
{
    if (before.empty() || after.empty() || before.back() == '\n') return;
    size_t end;
    if (before.back() == '\r')
        end = after[0] == '\n' ? 1 : 0;          // the LF of a CR LF
    else {
        end = after.find('\r');                  // the rest of the line, CR (LF) included
        if (end == std::string::npos) return;
        end += end + 1 < after.size() && after[end + 1] == '\n' ? 2 : 1;
    }
    if (end == 0) return;
    before += after.substr(0, end);
    after.erase(0, end);
}

// The first stage of the reading: `lines` holds a received event and the commands' bytes
// sent after it, until the next event shows whether the line they interrupted goes on.
void Replay::stage_lines(TraceEvent e)
{
    if (e.kind == TraceEvent::SENT) {
        if (lines.empty()) stage_order(std::move(e));
        else lines.push_back(std::move(e));
        return;
    }
    if (e.kind == TraceEvent::RECEIVED && lines.size() >= 2)
        finish_line_first(lines.front().bytes, e.bytes);
    while (!lines.empty()) {
        stage_order(std::move(lines.front()));
        lines.pop_front();
    }
    if (e.kind == TraceEvent::SPEED) stage_order(std::move(e));
    else if (!e.bytes.empty()) lines.push_back(std::move(e));
}

// The second stage. The trace stamps received bytes when the program read them, which
// may be after it sent its next command (the line feed of the dump's last line sits in
// the buffer while the program pauses). Bytes that arrived sooner after a command than
// the line could carry them were on their way before it: they go back in front of the
// command, due right after what came before. `order` holds the last event that is no
// command byte and the command bytes after it, which a received event may pass.
void Replay::stage_order(TraceEvent e)
{
    if (e.kind == TraceEvent::SENT) {
        order.push_back(std::move(e));
        return;
    }
    if (e.kind == TraceEvent::SPEED) order_speed = e.baud;
    size_t i = order.size(), j = i;
    if (e.kind == TraceEvent::RECEIVED) {
        uint64_t wire = (uint64_t)e.bytes.size() * 10000000u / (uint64_t)order_speed;
        while (j > 0 && order[j - 1].kind == TraceEvent::SENT && e.us - order[j - 1].us < wire)
            j--;
        // j == 0: the recording starts with these commands; nothing to put it after.
        if (j != i && j != 0) e.us = order[j - 1].us + wire;
        else j = i;
    }
    order.insert(order.begin() + (long)j, std::move(e));
    for (size_t k = 0; k < j; k++) win.push_back(std::move(order[k]));
    order.erase(order.begin(), order.begin() + (long)j);
}

// Reads the recording on until the window has one event more; false at its end.
bool Replay::pull(void)
{
    size_t had = win.size();
    TraceEvent e;
    while (win.size() == had && !src_done) {
        if (src->next(e)) {
            stage_lines(std::move(e));
            continue;
        }
        src_done = true;
        while (!lines.empty()) {
            stage_order(std::move(lines.front()));
            lines.pop_front();
        }
        for (TraceEvent &o : order) win.push_back(std::move(o));
        order.clear();
    }
    return win.size() > had;
}

bool Replay::has(size_t i)
{
    while (i >= base + win.size())
        if (!pull()) return false;
    return true;
}

// Events before the last command met (its reply may be asked for again) and before the
// next event are done with.
void Replay::forget(void)
{
    size_t keep = last_cmd.empty() ? cur : std::min(cur, last_end);
    while (base < keep && !win.empty()) {
        passed_triggers += win.front().kind != TraceEvent::RECEIVED;
        win.pop_front();
        base++;
    }
}

Replay::Replay(std::vector<TraceEvent> events, bool fast_, uint64_t now_us)
    : Replay(std::make_unique<VectorSource>(std::move(events)), fast_, now_us)
{
}

Replay::Replay(std::unique_ptr<TraceSource> source, bool fast_, uint64_t now_us)
    : src(std::move(source)), fast(fast_), anchor_now(now_us)
{
    if (has(0)) anchor_rec = event(0).us;
}

// When the recorded bytes after the last trigger are due. Fast: gaps are cut to 2 ms, a
// meter's turn-round, rather than to nothing, so that a reply never overtakes the
// program's reset of its receive state after the command's last byte.
uint64_t Replay::due(size_t i)
{
    uint64_t gap = event(i).us > anchor_rec ? event(i).us - anchor_rec : 0;
    if (fast && gap > TURN_US) gap = TURN_US;
    return anchor_now + gap;
}

// The triggers before cur (those forgotten counted as they went) against the recording's.
bool Replay::triggers_done(void) const
{
    size_t passed = passed_triggers;
    for (size_t i = base; i < cur && i - base < win.size(); i++)
        passed += win[i - base].kind != TraceEvent::RECEIVED;
    return passed == src->triggers && cmd_seen.empty();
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
    while (has(cur) && event(cur).kind == TraceEvent::RECEIVED) {
        if (host == rec_speed) outbox += event(cur).bytes;
        cur++;
    }
}

// A recorded speed change to the speed the line already has is met at once: setting
// the same speed again shows nothing on a pseudo-terminal.
void Replay::settle(uint64_t now_us)
{
    while (st == PLAYING && has(cur) && event(cur).kind == TraceEvent::SPEED &&
           event(cur).baud == host) {
        rec_speed = host;
        consume(now_us);
    }
}

void Replay::consume(uint64_t now_us)
{
    anchor_rec = event(cur).us;
    anchor_now = now_us;
    cur++;
}

// The recorded command whose first byte is event at (a SENT event): its text by the
// meter's command lengths, and the event of its last byte. False when the recording
// ends (or changes speed) before the command is whole: what there is is the command.
bool Replay::recorded_command(size_t at, std::string &text, size_t &last)
{
    text.clear();
    last = at;
    for (size_t i = at; has(i) && event(i).kind != TraceEvent::SPEED; i++) {
        if (event(i).kind != TraceEvent::SENT) continue;
        text += event(i).bytes;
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
    if (!has(cur)) recorded = "the end of the recording";
    else if (event(cur).kind == TraceEvent::SPEED)
        recorded = "speed " + std::to_string(event(cur).baud) + " baud";
    else if (recorded_command(cur, c, last)) recorded = quoted(c);
    why = "replay: the program differs from the recording at ";
    if (has(cur))
        why += "event " + std::to_string(event(cur).number) + " (line " +
               std::to_string(event(cur).line) + ")";
    else
        why += "its end";
    why += ": recorded " + recorded + ", received " + received;
    st = DIVERGED;
}

// The reply to the last command met, sent again: the bytes the recording holds after
// it, with their gaps from it.
void Replay::answer_again(uint64_t now_us)
{
    for (size_t i = last_end + 1; has(i) && event(i).kind == TraceEvent::RECEIVED; i++) {
        uint64_t gap = event(i).us - event(last_end).us;
        if (fast && gap > TURN_US) gap = TURN_US;
        again.push_back({now_us + gap, event(i).bytes});
    }
}

// Takes the program's bytes gathered in cmd_seen against the recording. quiet: the
// program has sent nothing for a while, so what is there is all of its command.
void Replay::match(uint64_t now_us, bool quiet)
{
    while (st == PLAYING && !cmd_seen.empty()) {
        std::string c;
        size_t last = 0;
        bool have = has(cur) && event(cur).kind == TraceEvent::SENT &&
                    recorded_command(cur, c, last);
        if (have && c.compare(0, cmd_seen.size(), cmd_seen, 0,
                              std::min(cmd_seen.size(), c.size())) == 0) {
            if (cmd_seen.size() < c.size()) return;          // more of it to come
            // The whole command, as recorded: bytes recorded in its midst go out
            // before its reply.
            for (size_t i = cur; i < last; i++)
                if (event(i).kind == TraceEvent::RECEIVED && host == rec_speed)
                    outbox += event(i).bytes;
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
            while (has(cur) && event(cur).kind == TraceEvent::SENT &&
                   recorded_command(cur, c, last) && c == last_cmd) {
                cur = last + 1;
                while (has(cur) && event(cur).kind == TraceEvent::RECEIVED) cur++;
                settle(now_us);
            }
            if (has(cur) && event(cur).kind == TraceEvent::SENT) continue;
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
    if (has(cur) && event(cur).kind == TraceEvent::SPEED && event(cur).baud == baud) {
        rec_speed = baud;
        consume(now_us);
        settle(now_us);
        forget();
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
    forget();
}

uint64_t Replay::next_time(uint64_t now_us)
{
    if (!outbox.empty()) return now_us;
    if (st != PLAYING) return UINT64_MAX;
    settle(now_us);
    uint64_t t = UINT64_MAX;
    if (quiet_at) t = quiet_at;
    if (!again.empty() && again.front().due < t) t = again.front().due;
    if (has(cur) && event(cur).kind == TraceEvent::RECEIVED && due(cur) < t) t = due(cur);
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
        while (has(cur) && event(cur).kind == TraceEvent::RECEIVED && due(cur) <= now_us) {
            if (host == rec_speed) outbox += event(cur).bytes;
            cur++;
        }
        settle(now_us);
        forget();
    }
    std::string out;
    out.swap(outbox);
    return out;
}

}  // namespace metersim
