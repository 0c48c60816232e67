// link_screen_tap.h - keeps the screen as text each time the program shows it, on top
// of the headless console, so a test can see texts that stand only for a timed pause
// (the connection message, "Data Memory has been erased") or only while a box waits.
#pragma once
#include <string>
#include <vector>

#include "headless.h"
#include "platform/console.h"

namespace tap {

inline const ConsoleOps *inner;
inline std::vector<std::string> shown;

inline std::string screen_text(void)
{
    std::string s;
    for (int r = 0; r < 25; r++) {
        for (int c = 0; c < 80; c++) {
            unsigned char ch = vram[r][c].ch;
            s += ch >= 32 && ch < 127 ? (char)ch : ' ';
        }
        s += '\n';
    }
    return s;
}

inline void t_flush(void)
{
    shown.push_back(screen_text());
    inner->flush();
}
inline bool t_poll(ConEvent *ev, int timeout_ms) { return inner->poll_event(ev, timeout_ms); }
inline void t_bell(void) { inner->bell(); }
inline ConsoleOps ops = { t_flush, t_poll, t_bell, false };

// Starts the headless console with the tap over it.
inline void start(void)
{
    headless_start();
    inner = console;
    ops.has_mouse = inner->has_mouse;
    shown.clear();
    console_use(&ops);
}

inline bool seen(const std::string &text)
{
    for (const auto &s : shown)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// Some shown screen held `text` at screen row `row`, column `col`.
inline bool seen_at(int row, int col, const std::string &text)
{
    for (const auto &s : shown)
        if (s.compare((size_t)row * 81 + (size_t)col, text.size(), text) == 0) return true;
    return false;
}

}  // namespace tap
