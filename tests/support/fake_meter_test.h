// fake_meter_test.h - a test on the scripted meter of fake_meter.h, on the headless
// console (which keeps every screen shown), with the link state as at program start.
#pragma once
#include <gtest/gtest.h>

#include "fake_meter.h"
#include "headless.h"
#include "link/port.h"
#include "virtual_clock.h"
#include "readings/table.h"

class FakeMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        fake::reset();
        serial_use(&fake::port);
        _wesc = 1;
        comm_ok = 0;
        init_proc = 0;
        curr_baud = 0;
        buff_status = BUFF_EMPTY;
    }
    void TearDown() override
    {
        serial_use(nullptr);
        clock_virtual(false);
    }
};
