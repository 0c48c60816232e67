// fuzz_settings_replies.cpp - libFuzzer target: the settings screen reading any meter
// replies (every query, the clock, the format flags) and running any editors the
// menus are steered into, on the kit and exchange fakes of fakes_settings.cpp. Besides
// memory errors (the sanitizers) it traps on text outside its window, windows left
// open, the idle clock left on, flags out of range and a malformed clock command.
//
// Input: byte 0 (mod 32) the number of choice bytes that follow, one per menu or list
// (mod items + 1, the last meaning Escape); the rest the meter's replies, one per
// command: control byte (bit 0: the exchange fails), length, the line's bytes.
#include <cstdint>
#include <cstring>

#include "fakes_settings.h"
#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "settings/settings.h"

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t nc = data[0] % 32;
    if (nc > size - 1)
        nc = size - 1;
    fake_reset_kit();
    memset(msg_buff, 0, sizeof msg_buff);
    date_format = time_format = 0;
    fake_script(data + 1, nc, data + 1 + nc, size - 1 - nc);

    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    disp_parms();
    check(fake_depth() == 1);                 // every pop-up closed again
    wclose();

    check(_kbloop == nullptr && _kbloop_ms == KBLOOP_MS);
    check(!xmit_cancelled());
    check(date_format <= 1 && time_format <= 1);
    check(curr_lang_tag >= '0' && curr_lang_tag <= '8');
    check(curr_lang != nullptr && strlen(curr_lang) == 10);
    // Entry, eight queries, a clock reading, then at most one command and one read-back
    // per menu pass, and the language on leaving.
    check(fake_commands <= 12 + 2 * 32 + 1);
    // The clock command: none yet, or "DMT" date, a blank, a time, carriage return.
    if (time_str[0]) {
        check(memcmp(time_str, "DMT", 3) == 0);
        check(time_str[11] == ' ' && time_str[20] == '\r' && time_str[21] == 0);
    }
    return 0;
}
