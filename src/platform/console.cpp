// The console the kit draws on and reads from; a silent one until a real one is set.
#include "platform/console.h"

static void null_flush(void) {}
static bool null_poll(ConEvent *ev, int) { ev->type = ConEvent::NONE; return false; }
static void null_bell(void) {}

// No screen and no keys: waits return at once, so nothing can block on it.
static const ConsoleOps null_console = { null_flush, null_poll, null_bell, false };

const ConsoleOps *console = &null_console;

void console_use(const ConsoleOps *ops) { console = ops ? ops : &null_console; }
