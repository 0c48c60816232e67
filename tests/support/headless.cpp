// The headless console: a script of steps handed out one per blocking wait.
#include "headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "virtual_clock.h"
#include "platform/term/term.h"
#include "platform/kit/kit_int.h"

namespace {

// Plays the person at the keyboard. Steps queue in a script, and hl_poll, reached through the ops
// table, turns them into events as the program waits; events in `ahead` go out first and leave the
// script alone. Flushes and blocking waits each copy the screen, and the query functions read
// either vram or those copies. The state is shared by the whole file and outlives a test, so
// headless_start has to run before steps are queued: it clears the script too.
struct Step {
    enum Kind { EVENT, CALL, PAUSE } kind;
    ConEvent ev[2];               // EVENT: the first is handed out, the rest typed ahead
    int nev;
    std::function<void()> fn;
    // The part of the pause still to come: hl_poll takes shorter timed waits off it.
    uint64_t pause_us;
};

std::deque<Step> script;
std::deque<ConEvent> ahead;
int bells, flushes, waits, auto_esc;
uint64_t idle_us;                 // timed waits with nothing scripted, since the last event

constexpr int MAX_AUTO_ESC = 200;
constexpr uint64_t IDLE_LIMIT_US = 10000000;

ConEvent key_event(uint16_t k) { return { ConEvent::KEY, k, 0, 0, 0, 0 }; }
ConEvent mouse_event(int b, int x, int y) { return { ConEvent::MOUSE, 0, b, x, y, 0 }; }

std::function<void()> flush_watch;   // sees every flush (pauses show the screen too)
std::vector<HlShot> flush_shots, wait_shots;

HlShot shot_now()
{
    HlShot rows;
    for (int r = 0; r < 25; r++) rows.push_back(hl_row(r));
    return rows;
}

// The copy is made before the watcher runs, so a watcher that calls hl_seen already finds the
// present screen.
void hl_flush()
{
    flushes++;
    flush_shots.push_back(shot_now());
    if (flush_watch) flush_watch();
}
void hl_bell() { bells++; }

// The count runs on from headless_start and real events do not reset it, so Escapes spread over a
// long flow add up. The 200th is still given; the 201st request aborts.
bool give_escape(ConEvent *ev)
{
    if (++auto_esc > MAX_AUTO_ESC) {
        fprintf(stderr, "headless console: the program kept waiting with an empty script "
                        "(%d Escapes given); the flow is stuck\n", MAX_AUTO_ESC);
        abort();
    }
    // Without this the idle time would stay at its limit and the next timed wait on an empty
    // script would give another Escape at once.
    idle_us = 0;
    *ev = key_event(0x011B);
    return true;
}

// Returns true with an event in *ev, or false when the time ran out. A negative timeout blocks, 0
// only looks, and a positive one is in virtual milliseconds.
bool hl_poll(ConEvent *ev, int timeout_ms)
{
    if (!ahead.empty()) {
        *ev = ahead.front();
        ahead.pop_front();
        return true;
    }
    // A mere look leaves the script, the clock and the wait count as they are, so a program that
    // polls before it waits uses up no steps.
    if (timeout_ms == 0) return false;

    waits++;
    // Taken before any callback runs, so it holds the screen the program stopped on even if a
    // callback changes it.
    wait_shots.push_back(shot_now());
    for (;;) {
        // Callbacks due now run first; what they type ahead comes before the script.
        while (!script.empty() && script.front().kind == Step::CALL) {
            // The function is moved out and its step removed before the call, because it may queue
            // steps or drop the script, which would destroy it while it runs.
            std::function<void()> fn = std::move(script.front().fn);
            script.pop_front();
            fn();
        }
        // `ahead` was empty on entry, so what is here now was typed by a callback.
        if (!ahead.empty()) {
            *ev = ahead.front();
            ahead.pop_front();
            idle_us = 0;
            return true;
        }
        if (script.empty()) {
            if (timeout_ms < 0) return give_escape(ev);
            clock_advance_us((uint64_t)timeout_ms * 1000u);
            idle_us += (uint64_t)timeout_ms * 1000u;
            // With waits of 55 ms the 182nd in a row reaches the limit (10.01 s) and gets the
            // Escape.
            if (idle_us >= IDLE_LIMIT_US) return give_escape(ev);
            return false;
        }
        Step &s = script.front();
        if (s.kind == Step::PAUSE) {
            // A pause of 250 ms under waits of 100 ms: two waits time out and leave 50 ms, the
            // third moves the clock by those 50, removes the step and also returns false. The wait
            // after that gets the next step. A blocking wait passes the whole pause and goes on to
            // the next step itself.
            if (timeout_ms >= 0 && (uint64_t)timeout_ms * 1000u < s.pause_us) {
                clock_advance_us((uint64_t)timeout_ms * 1000u);
                s.pause_us -= (uint64_t)timeout_ms * 1000u;
                return false;
            }
            clock_advance_us(s.pause_us);
            script.pop_front();
            if (timeout_ms >= 0) return false;
            continue;
        }
        *ev = s.ev[0];
        // Done before pop_front, since s refers to the step in the queue. The release of a click
        // is thus ready for the very next poll, even one with timeout 0.
        for (int i = 1; i < s.nev; i++) ahead.push_back(s.ev[i]);
        script.pop_front();
        idle_us = 0;
        return true;
    }
}

// Not const, because headless_start sets the mouse flag.
ConsoleOps ops = { hl_flush, hl_poll, hl_bell, false };

// b may be null; otherwise it travels in the same step and needs no wait of its own.
void push_events(ConEvent a, const ConEvent *b)
{
    Step s{};
    s.kind = Step::EVENT;
    s.ev[0] = a;
    s.nev = 1;
    if (b) s.ev[s.nev++] = *b;
    script.push_back(std::move(s));
}

} // namespace

void headless_start(bool mouse)
{
    script.clear();
    ahead.clear();
    bells = flushes = waits = auto_esc = 0;
    flush_watch = nullptr;
    flush_shots.clear();
    wait_shots.clear();
    idle_us = 0;
    ops.has_mouse = mouse;
    console_use(&ops);
    clock_virtual(true, 0);
    kit_reset_windows();
    kit_reset_input();
    for (auto &row : vram)
        for (auto &c : row) c = { ' ', 0x07 };
    hw_cursor = { 0, 0, 12, 13 };
    _wesc = 1;                    // as the program sets it at start-up
    _mouse = 0;
    _kbloop = nullptr;
    _werrno = 0;
}

void hl_key(uint16_t key) { push_events(key_event(key), nullptr); }

void hl_keys(std::initializer_list<uint16_t> keys)
{
    for (uint16_t k : keys) hl_key(k);
}

// Scan codes of the US keyboard for the printable characters 20h-7Eh.
static const unsigned char scan_of[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C,
    0x34, 0x35, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27,
    0x33, 0x0D, 0x34, 0x35, 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12,
    0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F,
    0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

// Scan code in the high byte, character in the low one: a space is 0x39 << 8 | 0x20 = 0x3920.
// Characters outside the table and the switch get scan code 0.
uint16_t hl_code(char c)
{
    unsigned char u = (unsigned char)c;
    switch (u) {
    case 0x0D: return 0x1C0D;
    case 0x1B: return 0x011B;
    case 0x09: return 0x0F09;
    case 0x08: return 0x0E08;
    case 0x0A: return 0x1C0A;
    }
    if (u >= 0x20 && u <= 0x7E) return (uint16_t)(scan_of[u - 0x20] << 8 | u);
    return u;
}

// '\n' becomes HK_CENTER, not HK_ENTER; a script that means Enter needs '\r'.
void hl_text(const char *text)
{
    for (; *text; text++) hl_key(hl_code(*text));
}

void hl_mouse(int buttons, int x, int y) { push_events(mouse_event(buttons, x, y), nullptr); }

void hl_wheel(int step, int row, int col)
{
    ConEvent w = mouse_event(0, col * 8, row * 8);   // the kit leaves the buttons be
    w.wheel = step;
    push_events(w, nullptr);
}

// Button 0 presses bit 1, any other value bit 2. Cells become pixels by 8, so row 3, column 10 is
// x 80, y 24.
void hl_click(int row, int col, int button)
{
    ConEvent up = mouse_event(0, col * 8, row * 8);
    push_events(mouse_event(button ? 2 : 1, col * 8, row * 8), &up);
}

// The callback does not answer the wait: the program stays in it until an event or a timeout
// follows.
void hl_on_wait(std::function<void()> fn)
{
    Step s{};
    s.kind = Step::CALL;
    s.fn = std::move(fn);
    script.push_back(std::move(s));
}

void hl_pause(unsigned ms)
{
    Step s{};
    s.kind = Step::PAUSE;
    s.pause_us = (uint64_t)ms * 1000u;
    script.push_back(std::move(s));
}

// Type-ahead stays in its buffer.
void hl_drop_script(void) { script.clear(); }

void hl_typeahead(uint16_t key) { ahead.push_back(key_event(key)); }
void hl_typeahead_mouse(int buttons, int x, int y) { ahead.push_back(mouse_event(buttons, x, y)); }

// Stops at column 80, so the result can be shorter than len: column 78 with len 5 gives two
// characters. The row must be 0 to 24 and the column not negative.
std::string hl_cells(int row, int col, int len)
{
    std::string s;
    for (int c = col; c < col + len && c < 80; c++) s += (char)vram[row][c].ch;
    return s;
}

std::string hl_row(int row) { return hl_cells(row, 0, 80); }

unsigned char hl_attr(int row, int col) { return vram[row][col].attr; }

// Empty when no window is active or wrow lies outside it. The bounds r1 and c1 are inclusive,
// hence the + 1 in the width.
std::string hl_window_row(int wrow)
{
    if (!_wrec) return "";
    KitInside in = kit_inside(_wrec);
    if (wrow < 0 || in.r0 + wrow > in.r1) return "";
    return hl_cells(in.r0 + wrow, in.c0, in.c1 - in.c0 + 1);
}

std::string hl_window_text(void)
{
    std::string s;
    if (!_wrec) return s;
    KitInside in = kit_inside(_wrec);
    for (int r = 0; r <= in.r1 - in.r0; r++) {
        if (r) s += '\n';
        s += hl_window_row(r);
    }
    return s;
}

CursorShape hl_cursor(void) { return hw_cursor; }
int hl_bells(void) { return bells; }
int hl_flushes(void) { return flushes; }
void hl_watch_flushes(std::function<void()> fn) { flush_watch = std::move(fn); }
int hl_waits(void) { return waits; }
int hl_auto_escapes(void) { return auto_esc; }
int hl_script_left(void) { return (int)script.size(); }

// A reference to the live list, which grows with the next flush and is emptied by headless_start;
// copy it to keep it.
const std::vector<HlShot> &hl_flush_shots(void) { return flush_shots; }
const std::vector<HlShot> &hl_wait_shots(void) { return wait_shots; }

void hl_forget_flush_shots(void) { flush_shots.clear(); }
void hl_forget_wait_shots(void) { wait_shots.clear(); }

static bool any_row_has(const std::vector<HlShot> &shots, const std::string &text)
{
    for (const HlShot &s : shots)
        for (const std::string &r : s)
            if (r.find(text) != std::string::npos) return true;
    return false;
}

bool hl_seen(const std::string &text) { return any_row_has(flush_shots, text); }
bool hl_shown(const std::string &text) { return any_row_has(wait_shots, text); }

bool hl_seen_at(int row, int col, const std::string &text)
{
    if (row < 0 || row >= 25) return false;
    for (const HlShot &s : flush_shots) {
        const std::string &r = s[(size_t)row];
        // compare takes only what is left of the row, so text that would run past column 79 does
        // not match. A column above 80 makes it throw.
        if (col < 0 ? r.find(text) != std::string::npos
                    : r.compare((size_t)col, text.size(), text) == 0)
            return true;
    }
    return false;
}
