// fuzz_settings_replies.cpp - libFuzzer target: the settings screen on the program's own
// library, reading any meter replies (every query, the clock, the format flags) and
// running any editors the keys steer it into, with the real kit and command exchange.
// The keys come from the console of console.h, the replies from the port of
// reply_port.h. Besides memory errors (the sanitizers) it traps on text outside its
// window or its row, windows left open, the idle clock left on, flags out of range, a
// malformed clock command, commands after the user gave up, and a meter left in English.
//
// Input: byte 0 the number of key bytes that follow, each an entry of `keys` below
// (modulo its size); the rest the meter's replies, one per command sent (reply_port.h).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "reply_port.h"
#include "settings/settings.h"
#include "virtual_clock.h"

// A broken rule names its line on stderr, then traps (libFuzzer keeps the input).
static void fail(int line)
{
    fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    __builtin_trap();
}
#define check(ok) ((ok) ? (void)0 : fail(__LINE__))

// What a key byte stands for: nothing (the live clock's turn), the moving keys, the
// settings menu's hot keys, then the other hot keys of its pop-ups.
static const uint16_t keys[] = {
    FUZZ_IDLE, KB_ESC, KB_ENTER, KB_UP, KB_DOWN, KB_LEFT, KB_RIGHT, KB_HOME, KB_END,
    KB_TAB, KB_STAB,
    'S', 'L', 'U', 'B', 'P', 'A', 'I', 'R', 'D', 'T', 'M',
    'E', 'F', 'G', 'N', 'C', 'W', 'Y', 'H', '2', '9', '1', '3',
};
constexpr size_t KEY_COUNT = sizeof keys / sizeof keys[0];

// ---- Text lands inside its window, on its row: the kit's writers are wrapped at link
// time (-Wl,--wrap, the C++ names in CMakeLists.txt) to check each call before the real
// one runs. The kit itself wraps an overlong text onto the next row, or refuses it.
struct Inside { int r0, c0, r1, c1; };
static Inside inside(void)
{
    check(_wrec != nullptr);
    int b = _wrec->border ? 1 : 0;
    return { _wrec->srow + b, _wrec->scol + b, _wrec->erow - b, _wrec->ecol - b };
}

// `len` cells from window row wrow, column wcol fit on that row of the active window.
static void fits(int wrow, int wcol, size_t len)
{
    Inside in = inside();
    check(wrow >= 0 && wcol >= 0 && in.r0 + wrow <= in.r1);
    check(in.c0 + wcol + (int)len - 1 <= in.c1);
}

// The same from the window's cursor (absolute).
static void fits_at_cursor(size_t len)
{
    Inside in = inside();
    fits(_wrec->row - in.r0, _wrec->column - in.c0, len);
}

extern "C" {
int __real__Z7wprintsiiiPKc(int wrow, int wcol, int attr, const char *str);
int __wrap__Z7wprintsiiiPKc(int wrow, int wcol, int attr, const char *str)
{
    fits(wrow, wcol, strlen(str));
    return __real__Z7wprintsiiiPKc(wrow, wcol, attr, str);
}

int __real__Z8wcentersiiPKc(int wrow, int attr, const char *str);
int __wrap__Z8wcentersiiPKc(int wrow, int attr, const char *str)
{
    int rc = __real__Z8wcentersiiPKc(wrow, attr, str);
    check(rc == KIT_OK);                     // the kit refuses a line too long for it
    return rc;
}

// Control bytes count as cells here and are not refused, though the kit obeys them: the
// clock's fields are the meter's own bytes, and a checksummed clock reply with a line
// feed or tab in them puts the rest of the field on the next row, which the screen does
// not guard against.
int __real__Z7wprintfPKcz(const char *fmt, ...);
int __wrap__Z7wprintfPKcz(const char *fmt, ...)
{
    char buf[256];                           // as long as the kit's own
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    check(n >= 0 && n < (int)sizeof buf);
    fits_at_cursor((size_t)n);
    return __real__Z7wprintfPKcz("%s", buf);
}

int __real__Z8wmenudefiiiPKciiS0_(int wrow, int wcol, int attr, const char *str, int htchar,
                                  int htattr, const char *desc);
int __wrap__Z8wmenudefiiiPKciiS0_(int wrow, int wcol, int attr, const char *str, int htchar,
                                  int htattr, const char *desc)
{
    fits(wrow, wcol, strlen(str));
    int rc = __real__Z8wmenudefiiiPKciiS0_(wrow, wcol, attr, str, htchar, htattr, desc);
    check(rc == KIT_OK);
    return rc;
}

// A selection list shows its strings at the cursor: the longest must fit there.
static size_t sel_width;
int __real__Z8wsseldefPKc(const char *str);
int __wrap__Z8wsseldefPKc(const char *str)
{
    int rc = __real__Z8wsseldefPKc(str);
    check(rc == KIT_OK);
    if (strlen(str) > sel_width) sel_width = strlen(str);
    return rc;
}

const char *__real__Z8wsselgeti(int battr);
const char *__wrap__Z8wsselgeti(int battr)
{
    fits_at_cursor(sel_width);
    sel_width = 0;
    return __real__Z8wsselgeti(battr);
}

int __real__Z5wopeniiiiiii(int srow, int scol, int erow, int ecol, int btype, int battr,
                           int wattr);
int __wrap__Z5wopeniiiiiii(int srow, int scol, int erow, int ecol, int btype, int battr,
                           int wattr)
{
    int h = __real__Z5wopeniiiiiii(srow, scol, erow, ecol, btype, battr, wattr);
    check(h != 0 && _werrno == KIT_OK);
    return h;
}
}

// ---- The commands as the meter hears them.

// The clock command: "DMT" date, a blank, a time, carriage return.
static bool clock_command_ok(void)
{
    return memcmp(time_str, "DMT", 3) == 0 && time_str[11] == ' ' && time_str[20] == '\r' &&
           time_str[21] == 0;
}

static char last_cmd[64];

static void on_command(const char *cmd, size_t len)
{
    // Once the user has cancelled, the screen asks nothing more.
    check(!xmit_cancelled());
    check(len >= 3 && memcmp(cmd, "DM", 2) == 0);
    if (memcmp(cmd, "DMT", 3) == 0) {
        // The clock command as the last reading built it and the editor patched it. A
        // clock reply too short for its fields leaves zero bytes in it, which end what
        // goes out early; the check keeps to the command's fixed places.
        check(clock_command_ok());
        check(len == strlen(time_str) && memcmp(cmd, time_str, len) == 0);
    } else {
        check(memchr(cmd, '\r', len) == nullptr);
    }
    memcpy(last_cmd, cmd, len + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz_console_start();
    clock_virtual(true, 0);                  // each input from the same time
    kbflush();                               // nothing typed ahead from the last input
    size_t nk = data[0];
    if (nk > size - 1)
        nk = size - 1;
    uint16_t script[FUZZ_KEYS_MAX];
    for (size_t i = 0; i < nk; i++)
        script[i] = keys[data[1 + i] % KEY_COUNT];
    fuzz_keys(script, nk, FUZZ_ESC);         // then Escape, which leaves everything
    reply_port_on_command = on_command;
    reply_port_start(data + 1 + nk, size - 1 - nk);
    last_cmd[0] = 0;
    memset(msg_buff, 0, sizeof msg_buff);
    date_format = time_format = 0;
    curr_baud = 0;
    int waits = fuzz_waits();

    check(_wrec == nullptr);
    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    _wrec_t *screen = _wrec;
    disp_parms();
    check(_wrec == screen);                  // every pop-up closed again
    wclose();
    check(_wrec == nullptr);

    check(_kbloop == nullptr && _kbloop_ms == KBLOOP_MS);
    check(!xmit_cancelled());
    check(date_format <= 1 && time_format <= 1);
    check(curr_lang_tag >= '0' && curr_lang_tag <= '8');
    check(curr_lang != nullptr && strlen(curr_lang) == 10);
    // Twelve exchanges on entry and leaving, at most two per key or idle turn and one
    // more for the first clock reading; three attempts each, and three more per retry.
    int turns = fuzz_waits() - waits;
    check(reply_port_commands() <= 3 * (13 + 3 * turns));
    // The meter's language put back last, unless the line took no command at the end.
    if (xmit_stat != 1) {
        char lang[6] = "DMSL";
        lang[4] = (char)curr_lang_tag;
        check(strcmp(last_cmd, lang) == 0);
    }
    // The clock command: none yet, or "DMT" date, a blank, a time, carriage return.
    if (time_str[0])
        check(clock_command_ok());
    return 0;
}
