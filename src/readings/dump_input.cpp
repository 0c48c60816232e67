// dump_input.cpp - the receive buffers, their line counts and the patient name: the
// model's inputs, owned here and filled by the link and the shell.
#include "readings/dump_input.h"

volatile uint8_t rec_trap;
volatile uint16_t rec_msg;
unsigned char msg_buff[80];
unsigned char dump_buff[13100];
char pat_name[26];
