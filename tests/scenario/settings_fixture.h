// settings_fixture.h - the settings screen against the in-process meter: a link made at
// the meter's speed, the screen run in its window as the main menu runs it, and the
// commands the meter heard meanwhile.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <functional>

#include "headless.h"
#include "link/link.h"
#include "link/port.h"
#include "virtual_clock.h"
#include "settings/settings.h"
#include "sim_serial.h"

// Commands the connection set-up sends before any screen: the query that confirms the
// speed found ("DMSL?"). A meter's silent_after counts them too.
inline const int CONNECT_CMDS = 1;

// What the screen sends on entry, in order, before the menu's first wait.
inline const std::vector<std::string> ENTRY = {
    "DMSL?", "DMSL0", "DMSS?", "DMSU?", "DMSB?", "DMSP?",
    "DMSD?", "DMST?", "DMSR?", "DMF",   "DMSC?",
};

inline std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The default meter in the given display formats, its clock at 19 May 1996, 9:15:00.
inline metersim::Scenario meter_in(bool day_first, bool hour24)
{
    metersim::Scenario s = metersim::default_scenario();
    s.day_first = day_first;
    s.hour24 = hour24;
    s.clock_date = day_first ? "19.05.96" : " 5/19/96";
    s.clock_time = hour24 ? " 9:15:00   " : "09:15:00 AM";
    metersim::make_readings(s, 40);
    return s;
}

class SettingsScreen : public ::testing::Test {
protected:
    std::vector<std::string> screen;     // the 25 rows as the screen was left, before closing
    Cell left[25][80];                   // and its cells
    std::vector<std::string> shown;      // every screen flushed since the link was made
    std::function<void()> on_flush;      // a test's own look at each flush

    void SetUp() override
    {
        headless_start();
        hl_watch_flushes([this] {
            std::string s;
            for (int r = 0; r < 25; r++) s += hl_row(r);
            shown.push_back(s);
            if (on_flush) on_flush();
        });
        _wesc = 1;
        comm_ok = 0;
        init_proc = 0;
    }
    void TearDown() override
    {
        hl_watch_flushes(nullptr);
        sim_serial_stop();
        clock_virtual(false);
    }

    // The meter of scenario s on COM 1, the link made.
    void connect(const metersim::Scenario &s)
    {
        sim_serial_start(s);
        comm_ok = 0;
        hl_key(HK_ENTER);                // COM 1
        init_comm();
        ASSERT_EQ(comm_ok, 1);
        ASSERT_EQ(hl_auto_escapes(), 0);
        shown.clear();
    }
    void connect(void) { connect(metersim::default_scenario()); }

    // Runs the screen on the keys scripted so far; the commands it sent, in order.
    std::vector<std::string> run(void)
    {
        size_t from = sim_meter().log().size();
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
        disp_parms();
        screen.clear();
        for (int r = 0; r < 25; r++) screen.push_back(hl_row(r));
        memcpy(left, vram, sizeof left);
        wclose();
        const auto &log = sim_meter().log();
        return std::vector<std::string>(log.begin() + (long)from, log.end());
    }

    // Text the screen was left with at window row, column (screen row + 1, column + 1).
    std::string left_at(int wrow, int wcol, int len)
    {
        return screen[(size_t)wrow + 1].substr((size_t)wcol + 1, (size_t)len);
    }

    // Attribute the screen was left with at window row, column.
    unsigned char left_attr(int wrow, int wcol) { return left[wrow + 1][wcol + 1].attr; }

    // Some flushed screen held text at screen row, column; anywhere with row -1.
    bool seen_at(int row, int col, const std::string &text)
    {
        for (const auto &s : shown) {
            if (row < 0 && s.find(text) != std::string::npos) return true;
            if (row >= 0 && s.compare((size_t)row * 80 + (size_t)col, text.size(), text) == 0)
                return true;
        }
        return false;
    }
    bool seen(const std::string &text) { return seen_at(-1, 0, text); }

    // Every scripted key was taken by the screen, none given by the console itself.
    void expect_script_used(void)
    {
        EXPECT_EQ(hl_script_left(), 0);
        EXPECT_EQ(hl_auto_escapes(), 0);
    }
};
