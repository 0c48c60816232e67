// headless.h - the console of the tests: scripted keys and mouse reports in, the cells
// of vram out, on the virtual clock.
//
// headless_start() installs it (console_use), switches the clock to virtual, blanks the
// screen and forgets every window, key and mouse state. Scripted steps are handed out
// one per blocking wait of the program, as a person types only once the program
// waits, so a flush of earlier keys does not eat the script. Type-ahead goes straight
// into the buffer as if typed before the program looked.
//
// When the script is empty and the program blocks, it gets Escape (counted in
// hl_auto_escapes); after 200 of them the run aborts with a message, so a broken flow
// never hangs a test. A wait with a timeout that gets no event moves the virtual clock
// on by its timeout; ten virtual seconds of such waits with nothing scripted count as
// a block too.
//
// It also keeps a copy of the screen at every flush and at every blocking wait, so a
// test can see what stood only for a timed pause (a confirmation) or only while a box
// waited, after the flow has gone on.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

void headless_start(bool mouse = false);

// Script steps.
void hl_key(uint16_t key);                         // one BIOS key code
void hl_keys(std::initializer_list<uint16_t> keys);
void hl_text(const char *text);                    // one step per character (ASCII)
void hl_mouse(int buttons, int x, int y);          // one report (pixels, 8 per cell)
void hl_click(int row, int col, int button = 0);   // press and release together, at a cell
void hl_wheel(int step, int row, int col);         // a wheel step (-1 up, +1 down) at a cell
void hl_on_wait(std::function<void()> fn);         // runs when the program next waits
void hl_pause(unsigned ms);                        // the person does nothing for ms
void hl_drop_script(void);                         // forgets the steps not handed out

// Already in the buffer, before the program looks.
void hl_typeahead(uint16_t key);
void hl_typeahead_mouse(int buttons, int x, int y);

// BIOS code of an ASCII character as a US keyboard gives it.
uint16_t hl_code(char c);

// What the screen shows.
std::string hl_row(int row);                       // 80 CP437 bytes
std::string hl_cells(int row, int col, int len);
unsigned char hl_attr(int row, int col);
std::string hl_window_row(int wrow);               // one row inside the active window
std::string hl_window_text(void);                  // its rows joined by '\n'
CursorShape hl_cursor(void);

// Screens kept since headless_start (or since they were forgotten): 25 rows of 80
// CP437 bytes.
using HlShot = std::vector<std::string>;
const std::vector<HlShot> &hl_flush_shots(void);   // one per flush
const std::vector<HlShot> &hl_wait_shots(void);    // one per blocking wait
void hl_forget_flush_shots(void);
void hl_forget_wait_shots(void);
// Some flushed screen held text (within one row); at row, col (col -1: anywhere in the
// row). Every wait flushes first, so these see what any wait showed too.
bool hl_seen(const std::string &text);
bool hl_seen_at(int row, int col, const std::string &text);
// Some screen that the program waited on held text (within one row).
bool hl_shown(const std::string &text);

// Counters.
int hl_bells(void);
int hl_flushes(void);
// Runs fn on every flush, until headless_start or a call with nullptr: what a pause
// (delay) shows, such as a transient confirmation, can be seen there.
void hl_watch_flushes(std::function<void()> fn);
int hl_waits(void);                                // blocking waits seen
int hl_auto_escapes(void);
int hl_script_left(void);                          // steps not yet handed out

// Common BIOS codes.
enum : uint16_t {
    HK_ENTER = 0x1C0D, HK_ESC = 0x011B, HK_TAB = 0x0F09, HK_STAB = 0x0F00,
    HK_BKSP = 0x0E08, HK_CENTER = 0x1C0A,
    HK_UP = 0x4800, HK_DOWN = 0x5000, HK_LEFT = 0x4B00, HK_RIGHT = 0x4D00,
    HK_HOME = 0x4700, HK_END = 0x4F00, HK_PGUP = 0x4900, HK_PGDN = 0x5100,
    HK_INS = 0x5200, HK_DEL = 0x5300, HK_CLEFT = 0x7300, HK_CRIGHT = 0x7400,
    HK_F1 = 0x3B00,
};
