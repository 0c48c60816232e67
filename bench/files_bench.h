// files_bench.h - what the data-file benchmarks share: a console that plays a key
// script (Escape once it runs dry, so no dialog can wait for ever), the virtual clock
// (the dialogs' fixed pauses cost nothing), a temporary directory, and a data file image.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "readings/table.h"

namespace bench {

constexpr uint16_t KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B;
inline std::deque<uint16_t> keys;

inline void flush(void) {}
inline void bell(void) {}
inline bool poll(ConEvent *ev, int)
{
    ev->type = ConEvent::KEY;
    ev->key = KEY_ESC;
    if (!keys.empty()) {
        ev->key = keys.front();
        keys.pop_front();
    }
    return true;
}
inline const ConsoleOps script_console = {flush, poll, bell, false};

inline std::filesystem::path enter_tmpdir(void)
{
    char tmpl[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        exit(1);
    }
    std::filesystem::current_path(tmpl);
    console_use(&script_console);
    clock_virtual(true);
    return tmpl;
}

inline void leave_tmpdir(const std::filesystem::path &dir)
{
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

// A 250-record mg/dL data file image: header text and records, 18,595 bytes.
inline std::string file_image(void)
{
    std::string s = "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE                 "
                    "\r\n  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789"
                    "\r\n           MIN VAL: 60      MAX VAL: 300     AVG VAL: 150   \r\n\r\n"
                    "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n"
                    "---    ----       ----      -----  -----  -------  --------------------\r\n";
    for (int i = 0; i < 250; i++) {
        char rec[80];
        snprintf(rec, sizeof rec, "WED  05/%02d/93  08:%02d:00 AM   %4d    0                        "
                 "                 \r\n", 1 + i % 28, i % 60, 60 + i);
        s.append(rec, 73);
    }
    return s;
}

struct Stats { double mean_ms, max_ms; };

template <class F> Stats measure(int runs, F &&once)
{
    double total = 0, worst = 0;
    for (int i = 0; i < runs; i++) {
        auto t0 = std::chrono::steady_clock::now();
        once();
        double ms = std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - t0).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    return {total / runs, worst};
}

}  // namespace bench
