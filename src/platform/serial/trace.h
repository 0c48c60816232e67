// trace.h - the recording layer over the serial port in use (GLYMARK_TRACE).
#pragma once
#include "platform/serial/serial.h"

#include <cstdio>

// The table that records every call it passes on to `inner`.
extern const SerialOps serial_traced;
bool trace_active(void);
void trace_inner(const SerialOps *inner);
// When a write failed and ended the tracing: one line to f naming the file and the
// error (written to stderr at exit); nothing otherwise.
void trace_tell_stopped(FILE *f);
