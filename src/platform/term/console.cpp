// The cells and the console the kit draws on and reads from; a silent console until a
// real one is set.
#include "platform/term/term.h"

#include "platform/clock/clock.h"

Cell vram[SCR_ROWS][SCR_COLS];
CursorShape hw_cursor = { 0, 0, 12, 13 };

static void null_flush(void) {}

// With no console there is no one to answer: every wait is answered at once with
// Escape, so a dialog or menu cancels instead of waiting (or spinning) for ever.
static bool null_poll(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms == 0) {
        ev->type = ConEvent::NONE;
        return false;
    }
    *ev = { ConEvent::KEY, KB_ESC, 0, 0, 0 };
    return true;
}

static void null_bell(void) {}

static const ConsoleOps null_console = { null_flush, null_poll, null_bell, false };

const ConsoleOps *console = &null_console;

static void show_screen(void) { console->flush(); }

void console_use(const ConsoleOps *ops)
{
    console = ops ? ops : &null_console;
    clock_on_delay(show_screen);   // a pause shows what was just written
}
