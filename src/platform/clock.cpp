// Tick count and delays on CLOCK_MONOTONIC, or on a virtual clock for tests.
#include "platform/clock.h"

#include "platform/console.h"

#include <ctime>
#include <cerrno>

static bool virt = false;
static uint64_t virt_us = 0;
static int64_t tick_bias_us = 0;   // shifts the tick count; set by clock_set_ticks

uint64_t mono_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

void mono_sleep_us(int64_t us)
{
    if (us <= 0) return;
    struct timespec ts = { (time_t)(us / 1000000), (long)(us % 1000000) * 1000L };
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {}
}

uint64_t clock_us(void) { return virt ? virt_us : mono_us(); }

// Unwrapped tick number of a clock time.
static uint64_t abs_ticks(uint64_t us)
{
    return (uint64_t)((double)((int64_t)us + tick_bias_us) * TICKS_PER_SEC / 1e6);
}

// Clock time at which tick number t begins.
static uint64_t tick_start_us(uint64_t t)
{
    uint64_t us = (uint64_t)((double)t * 1e6 / TICKS_PER_SEC) - tick_bias_us;
    while (abs_ticks(us) < t) us++;   // round up past floating-point error
    return us;
}

uint32_t bios_ticks(void) { return (uint32_t)(abs_ticks(clock_us()) % TICKS_PER_DAY); }

uint32_t ticks_since(uint32_t start)
{
    return (bios_ticks() + TICKS_PER_DAY - start) % TICKS_PER_DAY;
}

int64_t us_until_ticks(uint32_t start, uint32_t n)
{
    uint32_t gone = ticks_since(start);
    if (gone >= n) return 0;
    uint64_t now = clock_us();
    uint64_t target = tick_start_us(abs_ticks(now) + (n - gone));
    return target > now ? (int64_t)(target - now) : 0;
}

void delay(unsigned ms)
{
    console->flush();   // a pause shows what was just written: confirmations stay on screen
    if (virt) { virt_us += (uint64_t)ms * 1000u; return; }
    mono_sleep_us((int64_t)ms * 1000);
}

void nap_us(int64_t us)
{
    if (us <= 0) return;
    if (virt) { virt_us += (uint64_t)us; return; }
    mono_sleep_us(us);
}

void clock_virtual(bool on, uint64_t start_us)
{
    virt = on;
    virt_us = start_us;
    tick_bias_us = 0;
}

bool clock_is_virtual(void) { return virt; }

void clock_advance_us(uint64_t us) { virt_us += us; }

void clock_set_ticks(uint32_t ticks)
{
    uint64_t now = clock_us();
    tick_bias_us = 0;
    uint64_t cur = abs_ticks(now) % TICKS_PER_DAY;
    tick_bias_us = (int64_t)(((double)ticks - (double)cur) * 1e6 / TICKS_PER_SEC) + 1;
}
