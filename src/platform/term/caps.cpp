// The terminal's capabilities, read from the terminfo entry that TERM names. Kept apart
// from the console: <term.h> defines a macro for every capability name.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/term/caps.h"

bool term_can_address_cursor(int fd, const char **why)
{
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK) {
        *why = "the terminal type in TERM is not known here";
        return false;
    }
    const char *cup = tigetstr("cup");
    bool ok = cup && cup != (const char *)-1;
    del_curterm(cur_term);                // newterm() reads the entry again for itself
    if (!ok)
        *why = "this terminal cannot move the cursor: a full-screen one is needed";
    return ok;
}
