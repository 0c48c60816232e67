// The keyboard buffer, the key waits and the kit's own key read with its mouse rules.
#include "platform/kit/kit_int.h"
#include "platform/clock/clock.h"

// Keys typed ahead wait here in arrival order, as in the BIOS buffer; when it is full
// further keys are dropped with a bell, as the BIOS does.
constexpr int KEYBUF = 32;
static uint16_t keybuf[KEYBUF];
static int key_head = 0, key_count = 0;

// While the idle hook is set the wait for a key is cut into slices of _kbloop_ms,
// counted from the start of the hook's last run, so the hook keeps a steady pace (the
// settings screen's live clock, once a second) however long it takes and however many
// keys come in between, and an idle program sleeps between runs instead of spinning.
int _kbloop_ms = KBLOOP_MS;
static uint64_t hook_due_us = 0;      // when the hook runs next

static void put_key(uint16_t key)
{
    if (key_count < KEYBUF) keybuf[(key_head + key_count++) % KEYBUF] = key;
    else console->bell();
}

void kbput(uint16_t key)
{
    put_key(key);
}

bool kit_pump(int timeout_ms)
{
    ConEvent ev = {};
    if (!console->poll_event(&ev, timeout_ms)) return false;
    if (ev.type == ConEvent::KEY) {
        put_key(ev.key);
    } else if (ev.type == ConEvent::MOUSE) {
        mouse_report(&ev);
    }
    return ev.type != ConEvent::NONE;
}

void kit_idle_restart(void)
{
    hook_due_us = 0;
}

void kit_reset_input(void)
{
    key_head = key_count = 0;
    hook_due_us = 0;
    mouse_reset_state();
}

static uint16_t pop_key(void)
{
    uint16_t k = keybuf[key_head];
    key_head = (key_head + 1) % KEYBUF;
    key_count--;
    return k;
}

int kbready(void)
{
    while (kit_pump(0)) {}
    return key_count ? keybuf[key_head] : 0;
}

// Blocks once: in slices with the idle hook run before each, or for good without it.
static void idle_wait(void)
{
    console->flush();
    if (_kbloop) {
        uint64_t now = clock_us();
        int period_ms = _kbloop_ms > 0 ? _kbloop_ms : KBLOOP_MS;
        uint64_t period = (uint64_t)period_ms * 1000u;
        if (now >= hook_due_us || hook_due_us - now > period) {
            hook_due_us = now + period;
            _kbloop();
            if (kbready()) return;
            console->flush();
            now = clock_us();
        }
        kit_pump(hook_due_us > now ? (int)((hook_due_us - now + 999) / 1000) : 0);
    } else {
        kit_pump(-1);
    }
}

uint16_t getkey(void)
{
    while (!kbready()) idle_wait();
    return pop_key();
}

void kbwait(int timeout_ms)
{
    if (kbready()) return;
    console->flush();
    if (timeout_ms < 0) {
        while (!kit_pump(-1)) {}
        return;
    }
    uint64_t end = clock_us() + (uint64_t)timeout_ms * 1000u;
    int left = timeout_ms;
    for (;;) {
        if (kit_pump(left)) return;
        uint64_t now = clock_us();
        if (now >= end) return;
        left = (int)((end - now + 999) / 1000);
    }
}

void kbflush(void)
{
    console_settle_input(true);
    while (kbready()) pop_key();
    console_settle_input(false);
}

int waitkey(void)
{
    kbflush();
    uint16_t k = kit_readkey(nullptr, false);
    kbflush();
    return k & 0xFF;
}

// Pointer zones around the rest position 320,96 stand for the arrow keys.
static uint16_t zone_key(int x, int y)
{
    if (y < 56) return KB_UP;
    if (y >= 137) return KB_DOWN;
    if (x < 280) return KB_LEFT;
    if (x >= 361) return KB_RIGHT;
    return 0;
}

uint16_t kit_readkey(KitClick *click, bool wheel)
{
    if (click) click->valid = false;
    if (_mouse) {
        // Reports already sent belong to before this read: take them in, then forget
        // their releases (a click that ended the last menu must not end this one).
        kbready();
        msgotoxy(320, 96);
        mouse_forget_releases();
    }
    for (;;) {
        if (kbready()) return pop_key();
        if (_mouse) {
            int x, y;
            if (mouse_take_release(0, &x, &y)) {
                if (click) *click = { true, y / 8, x / 8 };
                return KB_ENTER;
            }
            if (mouse_take_release(1, &x, &y)) return KB_ESC;
            int step = mswheel();
            if (wheel && step) return step < 0 ? KB_UP : KB_DOWN;
            if (mouse_take_motion(&x, &y)) {
                uint16_t k = zone_key(x, y);
                if (k) {
                    msgotoxy(320, 96);
                    return k;
                }
            }
        }
        idle_wait();
    }
}
