// console.h - the console the fuzz targets run the program's own dialogs on: the kit
// and its windows are the real ones, every blocking wait is answered at once with the
// planned key (or with nothing, its time passing), and the clock is the tests' virtual
// one, so a pause costs no time.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint16_t FUZZ_ENTER = 0x1C0D, FUZZ_ESC = 0x011B;
// In a key script: nothing comes, and the wait's whole time passes (a wait without a
// limit takes the next entry instead).
constexpr uint16_t FUZZ_IDLE = 0;

// Installs the console and the virtual clock; safe to call on every input.
void fuzz_console_start(void);
// The answers from now on: the next blocking wait gets first, every later one rest.
void fuzz_answers(uint16_t first, uint16_t rest);
// The answers from now on: the blocking waits take keys[0 .. n-1] in turn (at most
// FUZZ_KEYS_MAX are kept), every later one rest.
constexpr size_t FUZZ_KEYS_MAX = 256;
void fuzz_keys(const uint16_t *keys, size_t n, uint16_t rest);
// Blocking waits answered since the console was installed (the idle entries included).
int fuzz_waits(void);
