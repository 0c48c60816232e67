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

#include "virtual_clock.h"
#include "platform/term/term.h"
#include "platform/kit/kit.h"
#include "readings/table.h"

namespace bench {

constexpr uint16_t KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B;
inline std::deque<uint16_t> keys;

inline void flush(void) {}
inline void bell(void) {}
// Keys go only to a blocking wait: a look at the keyboard (timeout 0) finds none, so a
// dialog that empties the keyboard first does not eat the script.
inline bool poll(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms == 0)
        return false;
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
    _wesc = 1;                              // as the program sets it at start-up
    return tmpl;
}

inline void leave_tmpdir(const std::filesystem::path &dir)
{
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

// Text at a position of a blank-filled line.
inline void put_at(std::string &s, size_t pos, const char *text)
{
    s.replace(pos, strlen(text), text);
}

// A 250-record mg/dL data file image: header text and records, 18,595 bytes.
inline std::string file_image(void)
{
    std::string h(345, ' ');
    put_at(h, 0, "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE");
    put_at(h, 70, "\r\n  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789");
    put_at(h, 142, "\r\n           MIN VAL: 60      MAX VAL: 300     AVG VAL: 150");
    put_at(h, 203, "\r\n\r\nDAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n");
    put_at(h, 272, "---    ----       ----      -----  -----  -------  --------------------\r\n");
    std::string s = h;
    for (int i = 0; i < 250; i++) {
        std::string r(73, ' ');
        char f[40];
        snprintf(f, sizeof f, "WED  05/%02d/93  08:%02d:00 AM   %4d    0", 1 + i % 28, i % 60,
                 60 + i);
        put_at(r, 0, f);
        put_at(r, 71, "\r\n");
        s += r;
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
