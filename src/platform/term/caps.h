// caps.h - what the terminal named by TERM can do, looked up before it is used.
#pragma once

// True when the terminal on fd is known and can place the cursor anywhere. A terminal
// that cannot (TERM=dumb, a printing terminal) would show the screens as a stream of
// garbage. On false, *why says so in one line. Sends nothing to the terminal.
bool term_can_address_cursor(int fd, const char **why);
