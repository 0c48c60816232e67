// fakes.cpp - what the dump processing reaches outside the readings, for the fuzz
// build: the patient name it copies, and the kit calls of the error box (which counts
// its windows so the harness knows the header was refused). The receive buffers are the
// model's own (readings/dump_input.cpp).
#include <cstdint>
#include <cstring>

#include "readings/dump_input.h"
#include "platform/kit/kit.h"
#include "ui/mschar.h"

// The patient name is set before main, as the shell reads it before any download.
[[maybe_unused]] static const bool named = [] {
    memcpy(pat_name, "FUZZ PATIENT             ", sizeof pat_name);
    return true;
}();

int fake_windows_opened;

void dispch(int) {}
int wopen(int, int, int, int, int, int, int) { return ++fake_windows_opened; }
int wcenters(int, int, const char *) { return 0; }
int wclose(void) { return 0; }
unsigned char mschar(void) { return '\r'; }
