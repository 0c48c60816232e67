// fakes.cpp - what the dump processing reaches outside the readings, for the fuzz
// build: the receive buffers, the patient name, and the kit calls of the error box
// (which counts its windows so the harness knows the header was refused).
#include <cstdint>

#include "readings/dump_input.h"
#include "platform/kit/kit.h"
#include "ui/mschar.h"

volatile uint8_t rec_trap;
unsigned char msg_buff[80];
unsigned char dump_buff[13100];
char pat_name[26] = "FUZZ PATIENT             ";

int fake_windows_opened;

void dispch(int) {}
int wopen(int, int, int, int, int, int, int) { return ++fake_windows_opened; }
int wcenters(int, int, const char *) { return 0; }
int wclose(void) { return 0; }
unsigned char mschar(void) { return '\r'; }
