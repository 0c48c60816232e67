// console.cpp - the fuzz targets' console: a wait that may block gets the planned key,
// a look without waiting (timeout 0) finds nothing, so a flush of typed-ahead keys ends.
#include "console.h"

#include "platform/kit/kit.h"
#include "platform/term/term.h"
#include "virtual_clock.h"

static uint16_t script[FUZZ_KEYS_MAX];
static size_t script_len, script_at;
static uint16_t answer_rest = FUZZ_ENTER;
static int waits;

static void fuzz_flush(void) {}
static void fuzz_bell(void) {}

static bool fuzz_poll_event(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms == 0)
        return false;
    waits++;
    uint16_t key = answer_rest;
    while (script_at < script_len) {
        key = script[script_at++];
        if (key != FUZZ_IDLE)
            break;
        if (timeout_ms > 0) {
            clock_advance_us((uint64_t)timeout_ms * 1000u);
            return false;
        }
        key = answer_rest;              // a wait without a limit: the next entry
    }
    *ev = {};
    ev->type = ConEvent::KEY;
    ev->key = key;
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

void fuzz_keys(const uint16_t *keys, size_t n, uint16_t rest)
{
    if (n > FUZZ_KEYS_MAX)
        n = FUZZ_KEYS_MAX;
    for (size_t i = 0; i < n; i++)
        script[i] = keys[i];
    script_len = n;
    script_at = 0;
    answer_rest = rest;
}

void fuzz_answers(uint16_t first, uint16_t rest)
{
    fuzz_keys(&first, 1, rest);
}

int fuzz_waits(void) { return waits; }
