// console.h - the console the fuzz targets run the program's own dialogs on: the kit
// and its windows are the real ones, every blocking wait is answered with a key at once,
// and the clock is the tests' virtual one, so a pause costs no time.
#pragma once
#include <cstdint>

constexpr uint16_t FUZZ_ENTER = 0x1C0D, FUZZ_ESC = 0x011B;

// Installs the console and the virtual clock; safe to call on every input.
void fuzz_console_start(void);
// The answers from now on: the next blocking wait gets first, every later one rest.
void fuzz_answers(uint16_t first, uint16_t rest);
// Blocking waits answered since the console was installed.
int fuzz_waits(void);
