// fake_printer.h - the printer of the tests: it keeps every byte that reaches it and
// answers each status read from a script.
//
// fake_printer_start() installs it with printer_use and forgets everything: it then
// reports ready on every read. A status script sees the number of the read (from 0,
// counted since the start) and the ticks since the last initialise, so a fault can be
// scripted per read or per stretch of (virtual) time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

void fake_printer_start(void);
void fake_printer_stop(void);                     // back to no printer

// Status of each read: fn(read number, ticks since the last initialise).
void fp_status(std::function<unsigned char(int read, uint32_t ticks)> fn);
// Runs after each byte is put, with the count of bytes put so far.
void fp_on_put(std::function<void(size_t count)> fn);
// The bytes still waiting at each pending call: fn(call number from 0, its wait in us).
// The script moves the (virtual) clock as a printer that takes nothing would. Without
// a script nothing waits.
void fp_pending(std::function<int(int call, int64_t wait_us)> fn);
int fp_pendings(void);                            // pending calls
// Where the job is at each printing call (PRN_JOB_*): fn(call number from 0, ticks
// since the last initialise). Without a script every job is printed at once. The box
// text is "fake - printing" or "fake - queued".
void fp_printing(std::function<int(int call, uint32_t ticks)> fn);
int fp_printings(void);                           // printing calls
int fp_cancels(void);                             // cancel calls
// What the printer's why gives.
void fp_why(const std::string &text);

std::string fp_bytes(void);                       // every byte put, in order
int fp_inits(void);
int fp_finishes(void);
int fp_reads(void);                               // status reads
// Bytes put before the last finish: what a spooler would have been handed.
size_t fp_bytes_at_finish(void);
