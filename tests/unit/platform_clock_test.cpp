/*
 * Runs the tick and delay calls on a virtual clock, switched on at the start of each test and off
 * at its end, so that crossing midnight needs no waiting.
 */
#include <gtest/gtest.h>
#include "virtual_clock.h"

TEST(Clock, TimeoutsSurviveMidnight)
{
    clock_virtual(true, 1000000);
    clock_set_ticks(TICKS_PER_DAY - 10);
    uint32_t start = bios_ticks();
    EXPECT_GE(start, TICKS_PER_DAY - 11);
    // From 10 ticks before midnight, 40 ticks lead to about tick 30, a number below start.
    clock_advance_us((uint64_t)(40 / TICKS_PER_SEC * 1e6));
    EXPECT_LT(bios_ticks(), 40u);                 // wrapped past midnight
    EXPECT_NEAR((double)ticks_since(start), 40.0, 1.0);
    int64_t left = us_until_ticks(start, 75);
    // Of the 75 ticks, 40 are gone, which leaves 35.
    EXPECT_NEAR((double)left, 35 / TICKS_PER_SEC * 1e6, 60000.0);
    clock_advance_us(left);
    EXPECT_EQ(us_until_ticks(start, 75), 0);
    EXPECT_GE(ticks_since(start), 75u);
    clock_virtual(false);
}

TEST(Clock, VirtualDelayCostsNoRealTime)
{
    clock_virtual(true, 0);
    delay(5000);
    EXPECT_EQ(clock_us(), 5000000u);
    clock_virtual(false);
}
