// fakes_settings.cpp - what the settings screen reaches outside itself, for its fuzz
// build: the window kit (checking that every text lands inside the settings window),
// the menus and selector lists answered from a script of choices, and the command
// exchange answered from a script of meter replies. Both scripts are set by the target.
#include "fakes_settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "ui/mschar.h"

// ---- The scripts.
static const uint8_t *choices, *replies;
static size_t choices_left, replies_left;
int fake_commands;

void fake_script(const uint8_t *c, size_t cn, const uint8_t *r, size_t rn)
{
    choices = c, choices_left = cn, replies = r, replies_left = rn;
    fake_commands = 0;
}

static int next_choice(void)
{
    if (!choices_left) return -1;
    choices_left--;
    return *choices++;
}

static void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// ---- The kit: one full-screen window (78 x 23 inside) and the pop-ups over it.
struct Win { int rows, cols; };
static Win wins[8];
static int depth;
static int cur_row, cur_col;
int _wesc = 1;
void (*_kbloop)(void);
int _kbloop_ms = KBLOOP_MS;
_wrec_t *_wrec;

static void text_at(int row, int col, size_t len)
{
    check(depth > 0);
    const Win &w = wins[depth - 1];
    check(row >= 0 && row < w.rows && col >= 0 && col + (int)len <= w.cols);
}

int wopen(int srow, int scol, int erow, int ecol, int btype, int, int)
{
    check(depth < 8);
    int border = btype == 5 ? 0 : 1;           // type 5: the pop-ups, without one
    wins[depth++] = { erow - srow + 1 - 2 * border, ecol - scol + 1 - 2 * border };
    return 0;
}
int wclose(void) { check(depth > 0); depth--; return 0; }
int wprints(int wrow, int wcol, int, const char *str) { text_at(wrow, wcol, strlen(str)); return 0; }
int wcenters(int wrow, int, const char *str)
{
    check(depth > 0);
    check(strlen(str) <= (size_t)wins[depth - 1].cols);
    text_at(wrow, 0, 0);
    return 0;
}
int wgotoxy(int wrow, int wcol) { cur_row = wrow, cur_col = wcol; return 0; }
int wtextattr(int) { return 0; }
int wprintf(const char *fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    check(n >= 0 && n < (int)sizeof buf);
    text_at(cur_row, cur_col, (size_t)n);
    return 0;
}

static int menu_keys[16], menu_count;
int wmenudef(int wrow, int wcol, int, const char *str, int htchar, int, const char *)
{
    text_at(wrow, wcol, strlen(str));
    check(menu_count < 16);
    menu_keys[menu_count++] = htchar;
    return 0;
}
int wmenuget(int, int, int)
{
    int c = next_choice();
    int n = menu_count;
    menu_count = 0;
    if (c < 0 || c % (n + 1) == n) return 0;   // Escape
    return menu_keys[c % (n + 1)];
}

static const char *sel[64];
static int sel_count;
int wsseldef(const char *str) { check(sel_count < 64); sel[sel_count++] = str; return 0; }
const char *wsselget(int)
{
    int c = next_choice();
    int n = sel_count;
    sel_count = 0;
    if (c < 0 || n == 0 || c % (n + 1) == n) return nullptr;
    text_at(cur_row, cur_col, strlen(sel[c % (n + 1)]));
    return sel[c % (n + 1)];
}
void kbflush(void) {}
void kbput(uint16_t) {}
void dispch(int) {}
unsigned char mschar(void) { return '\r'; }

static void no_flush(void) {}
static bool no_event(ConEvent *, int) { return false; }
static void no_bell(void) {}
static const ConsoleOps quiet = { no_flush, no_event, no_bell, false };
const ConsoleOps *console = &quiet;

// ---- The exchange. Each command takes the next reply of the script: a control byte
// (bit 0: the exchange fails, as after a cancelled retry box), a length, the line's
// bytes; the harness ends the line with its checksum and carriage return as the meter
// does, so the screen sees what passed the check. A line too long for msg_buff keeps
// overwriting its last byte (as the receiver does) and fails its checksum.
uint8_t xmit_stat;
volatile uint8_t buff_select, rec_trap;
volatile uint16_t rec_msg, rec_buff_ind;
unsigned char msg_buff[80];
static bool stop_on_cancel, cancelled;

static uint8_t exchange(const char *out_str)
{
    check(out_str != nullptr && strlen(out_str) >= 3 && memcmp(out_str, "DM", 2) == 0);
    fake_commands++;
    if (replies_left < 2) return 2;
    uint8_t ctl = replies[0], len = replies[1];
    replies += 2, replies_left -= 2;
    if (len > replies_left) len = (uint8_t)replies_left;
    unsigned char line[300];
    memcpy(line, replies, len);
    replies += len, replies_left -= len;
    if (ctl & 1) return 2;
    unsigned sum = 0;
    for (int i = 0; i < len; i++) sum += line[i];
    int n = len + snprintf((char *)line + len, 8, "\"%04X\r", sum & 0xFFFF);
    // What the receiver stores, and the zero byte the exchange puts after it.
    uint16_t at = 0;
    for (int i = 0; i < n; i++) {
        msg_buff[at] = line[i];
        if (at < sizeof msg_buff - 1) at++;
    }
    rec_buff_ind = at;
    msg_buff[at < sizeof msg_buff - 1 ? at : sizeof msg_buff - 1] = 0;
    return n <= (int)sizeof msg_buff - 1 ? 0 : 3;
}

uint8_t xmit_str(const char *out_str)
{
    if (stop_on_cancel && cancelled) return xmit_stat;
    xmit_stat = exchange(out_str);
    if (xmit_stat && stop_on_cancel) cancelled = true;
    return xmit_stat;
}
uint8_t xmit_once(const char *out_str) { return xmit_stat = exchange(out_str); }
void xmit_stop_on_cancel(bool on) { stop_on_cancel = on, cancelled = false; }
bool xmit_cancelled(void) { return stop_on_cancel && cancelled; }

char rec_time[13];                  // the time tags' buffer, beside hour_24 in its file

int fake_depth(void) { return depth; }
void fake_reset_kit(void) { depth = menu_count = sel_count = 0; }
