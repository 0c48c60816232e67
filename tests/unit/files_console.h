// files_console.h - a console that plays a key script to the dialogs and keeps a copy of
// the screen each time the program waits for a key, so a test can read what was shown
// at every step. Keys are delivered only to a blocking wait (a look at the keyboard
// finds nothing), so a dialog that empties the keyboard first still gets its key. Run
// dry, it answers Escape and counts it, so no dialog can wait for ever.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "files_tmpdir.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/kit.h"
#include "platform/kit_int.h"

namespace script {

constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, DOWN = 0x5000;

inline std::deque<uint16_t> keys;
inline std::vector<std::vector<std::string>> shots;   // screen rows at each key wait
inline std::vector<std::vector<std::string>> flushes; // screen rows at each flush
inline int dry;

inline std::vector<std::string> screen(void)
{
    std::vector<std::string> rows;
    for (auto &r : vram) {
        std::string s;
        for (auto &c : r)
            s += (char)c.ch;
        rows.push_back(s);
    }
    return rows;
}

// A pause (delay) flushes the screen first: what it shows is kept here.
inline void flush(void) { flushes.push_back(screen()); }
inline void bell(void) {}
inline bool poll(ConEvent *ev, int timeout_ms)
{
    if (timeout_ms == 0)
        return false;
    shots.push_back(screen());
    ev->type = ConEvent::KEY;
    ev->key = ESC;
    if (keys.empty())
        dry++;
    else {
        ev->key = keys.front();
        keys.pop_front();
    }
    return true;
}
inline const ConsoleOps ops = {flush, poll, bell, false};

inline void type(const std::string &text)
{
    for (char c : text)
        keys.push_back((uint16_t)(unsigned char)c);
}

// The text of a screen row from a column, `len` cells.
inline std::string at(const std::vector<std::string> &shot, int row, int col, int len)
{
    return shot[(size_t)row].substr((size_t)col, (size_t)len);
}

// True when some waiting screen showed `text`.
inline bool shown(const std::string &text)
{
    for (auto &s : shots)
        for (auto &r : s)
            if (r.find(text) != std::string::npos)
                return true;
    return false;
}

// True when some flushed screen showed `text` at `row`, `col` (col -1: anywhere in it).
inline bool flashed(int row, int col, const std::string &text)
{
    for (auto &s : flushes) {
        size_t at = s[(size_t)row].find(text);
        if (at != std::string::npos && (col < 0 || at == (size_t)col))
            return true;
    }
    return false;
}

}  // namespace script

// A test in its own directory with the scripted console and the virtual clock.
class DialogTest : public TmpDirTest {
protected:
    void SetUp() override
    {
        TmpDirTest::SetUp();
        script::keys.clear();
        script::shots.clear();
        script::flushes.clear();
        script::dry = 0;
        console_use(&script::ops);
        clock_virtual(true);
        kit_reset_windows();
        kit_reset_input();
        _wesc = 1;
        _mouse = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(_wrec, nullptr) << "a window was left open";
        console_use(nullptr);
        TmpDirTest::TearDown();
    }
};
