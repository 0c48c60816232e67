// files_fixture.h - a data-file dialog test: a temporary directory of its own, the
// headless console (which keeps the screen at every wait and flush) and the virtual
// clock. Keys are plain codes as the tests give them.
#pragma once
#include <initializer_list>
#include <string>

#include "files_tmpdir.h"
#include "headless.h"
#include "virtual_clock.h"
#include "platform/term/term.h"
#include "platform/kit/kit.h"

// The script becomes exactly these keys (steps not yet handed out are dropped).
inline void keys(std::initializer_list<uint16_t> k)
{
    hl_drop_script();
    hl_keys(k);
}

// One key step per character, its code the character alone.
inline void type(const std::string &text)
{
    for (char c : text)
        hl_key((uint16_t)(unsigned char)c);
}

// `len` cells of a kept screen from row, col.
inline std::string at(const HlShot &shot, int row, int col, int len)
{
    return shot[(size_t)row].substr((size_t)col, (size_t)len);
}

class DialogTest : public TmpDirTest {
protected:
    void SetUp() override
    {
        TmpDirTest::SetUp();
        headless_start();
    }
    void TearDown() override
    {
        EXPECT_EQ(_wrec, nullptr) << "a window was left open";
        console_use(nullptr);
        clock_virtual(false);
        TmpDirTest::TearDown();
    }
};
