// The tests' clock behind the clock's table: now is a counter, a sleep moves it on.
#include "virtual_clock.h"

static bool virt = false;
static uint64_t virt_us = 0;

static uint64_t stall_us = 0;

static uint64_t virt_now_us(void) { return virt_us; }
static void virt_waited_us(int64_t us) { if (us > 0) virt_us += (uint64_t)us; }
static void virt_sleep_us(int64_t us)
{
    virt_waited_us(us);
    virt_us += stall_us;
    stall_us = 0;
}

static const ClockOps virtual_ops = { virt_now_us, virt_sleep_us, virt_waited_us };

void clock_virtual(bool on, uint64_t start_us)
{
    virt = on;
    virt_us = start_us;
    stall_us = 0;
    clock_use(on ? &virtual_ops : nullptr);
}

bool clock_is_virtual(void) { return virt; }

void clock_advance_us(uint64_t us) { virt_us += us; }

void clock_stall_next_sleep(uint64_t us) { stall_us = us; }
