// trace.h - the recording layer over the serial port in use (GLYMARK_TRACE).
#pragma once
#include "platform/serial/serial.h"

// The table that records every call it passes on to `inner`.
extern const SerialOps serial_traced;
bool trace_active(void);
void trace_inner(const SerialOps *inner);
