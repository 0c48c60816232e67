// sim_meter_test.h - a test on the in-process meter of sim_serial.h, on the headless
// console, with the link state as at program start; the meter and the virtual clock
// are stopped after each test.
#pragma once
#include <gtest/gtest.h>

#include "headless.h"
#include "link/port.h"
#include "readings/table.h"
#include "sim_serial.h"
#include "virtual_clock.h"

class SimMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        _wesc = 1;
        comm_ok = 0;
        init_proc = 0;
        buff_status = BUFF_EMPTY;
    }
    void TearDown() override
    {
        hl_watch_flushes(nullptr);
        sim_serial_stop();
        clock_virtual(false);
    }
};
