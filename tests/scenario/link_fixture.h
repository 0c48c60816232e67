// link_fixture.h - a test on the scripted meter of link_fake_meter.h, with the screen
// tap over the headless console and the link state as at program start.
#pragma once
#include <gtest/gtest.h>

#include "../unit/link_fake_meter.h"
#include "link/port.h"
#include "link_screen_tap.h"
#include "platform/clock.h"
#include "readings/table.h"

class FakeMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tap::start();
        fake::reset();
        serial_use(&fake::port);
        _wesc = 1;
        comm_ok = 0;
        init_proc = 0;
        curr_baud = 0;
        buff_status = 0;
    }
    void TearDown() override
    {
        serial_use(nullptr);
        clock_virtual(false);
    }
};
