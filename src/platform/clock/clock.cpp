// Tick count and delays on CLOCK_MONOTONIC, or on the clock a test puts in its place.
#include "platform/clock/clock.h"

#include <ctime>
#include <cerrno>

static int64_t tick_bias_us = 0;   // shifts the tick count; set by clock_set_ticks
static void (*on_delay)(void) = nullptr;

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

static void mono_waited_us(int64_t) {}   // the machine's clock moved by itself

static const ClockOps mono_clock = { mono_us, mono_sleep_us, mono_waited_us };
static const ClockOps *clk = &mono_clock;

void clock_use(const ClockOps *ops) { clk = ops ? ops : &mono_clock; tick_bias_us = 0; }
void clock_on_delay(void (*fn)(void)) { on_delay = fn; }
void clock_waited_us(int64_t us) { if (us > 0) clk->waited_us(us); }

uint64_t clock_us(void) { return clk->now_us(); }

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
    if (on_delay) on_delay();   // a pause shows what was just written
    clk->sleep_us((int64_t)ms * 1000);
}

void nap_us(int64_t us)
{
    if (us <= 0) return;
    clk->sleep_us(us);
}

void clock_set_ticks(uint32_t ticks)
{
    uint64_t now = clock_us();
    tick_bias_us = 0;
    uint64_t cur = abs_ticks(now) % TICKS_PER_DAY;
    tick_bias_us = (int64_t)(((double)ticks - (double)cur) * 1e6 / TICKS_PER_SEC) + 1;
}
