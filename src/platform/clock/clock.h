// clock.h - the BIOS tick count, deadlines and delays.
//
// The program counts every timeout in BIOS clock ticks (18.2065 a second, about 55 ms),
// as elapsed ticks, so a wait that spans midnight (when the count starts again at 0)
// still lasts its full length. The ticks come from a monotonic clock. Tests put a
// virtual clock in its place (ClockOps): it only moves when something waits, so a
// 75-tick timeout costs no real time and every run of a test sees the same times.
#pragma once
#include <cstdint>

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;   // the BIOS count wraps here at midnight
constexpr double TICKS_PER_SEC = 1193180.0 / 65536.0;

// Ticks since midnight, 0 .. TICKS_PER_DAY-1.
uint32_t bios_ticks(void);

// Ticks elapsed since `start` (a value of bios_ticks()), correct across the midnight wrap.
uint32_t ticks_since(uint32_t start);

// Microseconds left until `n` ticks have elapsed since `start`; 0 when they have.
int64_t us_until_ticks(uint32_t start, uint32_t n);

// Sleeps for ms milliseconds (advances the virtual clock in tests).
void delay(unsigned ms);

// Sleeps for us microseconds without showing the screen (a wait between looks at a line
// whose bytes should gather first).
void nap_us(int64_t us);

// Monotonic microseconds; the base of every time above (the clock in use).
uint64_t clock_us(void);

// The machine's monotonic clock and a sleep on it, whatever clock is in use: the one
// real clock of the program, under clock_us and delay, and the serial port's own
// deadlines.
uint64_t mono_us(void);
void mono_sleep_us(int64_t us);

// Where the time comes from: the machine's monotonic clock unless a test puts its own
// (tests/support/virtual_clock.h) in its place. now_us is monotonic microseconds;
// sleep_us sleeps (a test's clock moves on instead); waited_us says a poll() elsewhere
// waited up to us (a test's clock, which does not move by itself, moves with it).
struct ClockOps {
    uint64_t (*now_us)(void);
    void (*sleep_us)(int64_t us);
    void (*waited_us)(int64_t us);
};
void clock_use(const ClockOps *ops);   // nullptr: the machine's clock
void clock_waited_us(int64_t us);

// Run by delay() before it sleeps: the console shows what was just written, so
// confirmations stay on screen (set by console_use).
void clock_on_delay(void (*fn)(void));

// Puts the tick count a given number of ticks before midnight (to test the wrap).
void clock_set_ticks(uint32_t ticks);
