// console.cpp - the fuzz targets' console: a wait that may block gets the planned key,
// a look without waiting (timeout 0) finds nothing, so a flush of typed-ahead keys ends.
#include "console.h"

#include "platform/kit/kit.h"
#include "platform/term/term.h"
#include "virtual_clock.h"

static uint16_t answer_first = FUZZ_ENTER, answer_rest = FUZZ_ENTER;
static bool first_pending = true;
static int waits;

static void fuzz_flush(void) {}
static void fuzz_bell(void) {}

static bool fuzz_poll_event(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms == 0)
        return false;
    waits++;
    *ev = {};
    ev->type = ConEvent::KEY;
    ev->key = first_pending ? answer_first : answer_rest;
    first_pending = false;
    return true;
}

static const ConsoleOps fuzz_ops = { fuzz_flush, fuzz_poll_event, fuzz_bell, false };

void fuzz_console_start(void)
{
    static bool done;
    if (done)
        return;
    console_use(&fuzz_ops);
    clock_virtual(true);
    _wesc = 1;                  // as the program sets it at start-up
    done = true;
}

void fuzz_answers(uint16_t first, uint16_t rest)
{
    answer_first = first;
    answer_rest = rest;
    first_pending = true;
}

int fuzz_waits(void) { return waits; }
