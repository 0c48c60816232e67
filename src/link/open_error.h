// open_error.h - why a serial port could not be opened, in the program's words.
#pragma once
#include <cstddef>

// Writes "<path> - <reason>" into out (at most cap-1 characters; a long path loses its
// beginning so the reason always shows). Sets no global.
void open_error_text(char *out, size_t cap, const char *path, int err);
// The same for any reason text, e.g. the search's "no METER heard at any speed". Sets
// no global.
void port_reason_text(char *out, size_t cap, const char *path, const char *why);
// The reason alone for an errno value, e.g. "permission denied". Sets no global.
const char *open_error_reason(int err);
