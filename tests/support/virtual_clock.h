// virtual_clock.h - the tests' clock: it moves only when something waits or a test moves
// it, so a 75-tick timeout costs no real time and every run sees the same times.
#pragma once
#include <cstdint>

#include "platform/clock/clock.h"

// On: the program's clock is the virtual one, starting at start_us (and the tick count
// unshifted). Off: the machine's clock again.
void clock_virtual(bool on, uint64_t start_us = 0);
bool clock_is_virtual(void);
void clock_advance_us(uint64_t us);
// The next sleep of the program (a delay or a nap, not a wait in poll) lasts us
// longer: the program was stopped (SIGSTOP, a loaded machine) while the line went on.
void clock_stall_next_sleep(uint64_t us);
