// replay.h - the meter's side of a recorded session (a GLYMARK_TRACE file), played back.
//
// The recording is a list of events: the program's speed changes and the bytes it
// sent (the triggers), and the bytes it received. The replay waits for each trigger in
// turn; the received bytes that follow a trigger in the recording go out after it, at
// the recorded gap from it (fast: a gap cut to 2 ms, a meter's turn-round). They reach
// the program only while its line speed is the recorded one, so a session recorded at
// 2400 baud answers only at 2400. Bytes the program read sooner after a command than
// the line could have carried them were sent before it and are played before it. Bytes
// recorded with a line error are left out (the program drops them), and so are the
// port's openings and closings, which a pseudo-terminal does not show.
//
// The program's bytes are matched a command at a time (by the meter's command
// lengths, or what came before 200 ms of quiet). A command that repeats the one just
// met is answered again with that one's reply, and recorded repeats the program does
// not make are passed over: the settings screen asks the clock over and over while it
// waits, as often as time allows, so no two sessions hold the same number. Any other
// command, or a speed change, that is not the recording's next ends the replay, and
// divergence() names the event, the recorded and the received command.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace metersim {

struct TraceEvent {
    enum Kind { SPEED, SENT, RECEIVED } kind;
    uint64_t us = 0;        // the recording's monotonic microseconds
    int baud = 0;           // SPEED
    std::string bytes;      // SENT, RECEIVED (error bytes already left out)
    int number = 0;         // event number in the file (1-based, comments not counted)
    int line = 0;           // line in the file
};

// Reads a trace from text; false with a message naming the line.
bool parse_trace(const std::string &text, std::vector<TraceEvent> &out, std::string &err);

// Where the replay reads the recording's events from, in file order.
struct TraceSource {
    size_t triggers = 0;              // the recording's events that are no received bytes
    virtual ~TraceSource() = default;
    virtual bool next(TraceEvent &e) = 0;      // false at the end
};
// A trace file, read through once here (nullptr, and err naming the line, when it does
// not parse) and then a line at a time as it is played: a large recording is never held
// whole.
std::unique_ptr<TraceSource> open_trace(const std::string &path, std::string &err);

// How many bytes the command starting at text[pos] has, by the meter's rules: "DMF",
// "DMP", "DMZ" 3; "DMS" + letter + code 5; "DMT" ... CR at most 40; anything else 1.
// 0 when text ends before the command is complete.
size_t command_length(const std::string &text, size_t pos);

class Replay {
public:
    enum State { PLAYING, DIVERGED };
    Replay(std::vector<TraceEvent> events, bool fast, uint64_t now_us);
    Replay(std::unique_ptr<TraceSource> source, bool fast, uint64_t now_us);

    void host_speed(int baud, uint64_t now_us);     // the speed the program set
    void receive(unsigned char c, uint64_t now_us); // a byte from the program
    uint64_t next_time(uint64_t now_us);            // next thing due, or UINT64_MAX
    std::string transmit(uint64_t now_us);          // the bytes due by now_us
    State state(void) const { return st; }
    // Every trigger of the recording has been met (what is left is only received bytes).
    bool triggers_done(void) const;
    const std::string &divergence(void) const { return why; }
    // Commands met since the last call, for the log.
    std::vector<std::string> take_commands(void);

private:
    struct Again { uint64_t due; std::string bytes; };
    // The recording, read as it is played: win holds its events from number base on
    // (0-based, after the two reordering stages), from the last command met to as far
    // as the replay has looked ahead.
    std::unique_ptr<TraceSource> src;
    bool src_done = false;
    std::deque<TraceEvent> lines, order;   // the stages' held events (stage_lines, _order)
    int order_speed = 9600;
    std::deque<TraceEvent> win;
    size_t base = 0;
    size_t passed_triggers = 0;  // triggers among the events before base
    bool fast;
    size_t cur = 0;              // next event of the recording
    uint64_t anchor_rec = 0, anchor_now = 0;   // the last trigger met: recorded, now
    int rec_speed = 0, host = -1;
    State st = PLAYING;
    std::string outbox;          // due bytes not yet handed out
    std::string cmd_seen;        // the program's bytes not yet matched
    uint64_t quiet_at = 0;       // when an unfinished differing command counts as whole
    std::string last_cmd;        // the last command met, and its last byte's event
    size_t last_end = 0;
    std::deque<Again> again;     // a reply sent again to a repeated command
    std::vector<std::string> done_cmds;
    std::string why;

    void stage_lines(TraceEvent e);
    void stage_order(TraceEvent e);
    bool pull(void);
    bool has(size_t i);                                   // reads on as far as event i
    TraceEvent &event(size_t i) { return win[i - base]; } // after has(i)
    void forget(void);
    uint64_t due(size_t i);
    void settle(uint64_t now_us);
    void flush_received(void);
    void consume(uint64_t now_us);
    bool recorded_command(size_t at, std::string &text, size_t &last);
    void match(uint64_t now_us, bool quiet);
    void answer_again(uint64_t now_us);
    void diverge(const std::string &received);
};

}  // namespace metersim
