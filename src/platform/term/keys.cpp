// Terminal bytes to BIOS key codes and mouse reports (xterm, tmux, VT, linux console).
#include "platform/term/keys.h"

#include <cstring>

#include "platform/term/term.h"

namespace {

// Scan codes of the US layout for the printable characters 0x20-0x7E.
const unsigned char us_scan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,   //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,   // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,   // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,   // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,   // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,   // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,   // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,   // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,   // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,   // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,   // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,         // x y z { | } ~
};

// Modifier bits as terminals number them (parameter value - 1).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

struct NavKey { uint16_t plain, ctrl, alt; };

// Cursor-pad keys with their Ctrl and Alt codes.
const NavKey nav_up = { KB_UP, 0x8D00, 0x9800 };
const NavKey nav_down = { KB_DOWN, 0x9100, 0xA000 };
const NavKey nav_left = { KB_LEFT, 0x7300, 0x9B00 };
const NavKey nav_right = { KB_RIGHT, 0x7400, 0x9D00 };
const NavKey nav_home = { KB_HOME, 0x7700, 0x9700 };
const NavKey nav_end = { KB_END, 0x7500, 0x9F00 };
const NavKey nav_pgup = { KB_PGUP, 0x8400, 0x9900 };
const NavKey nav_pgdn = { KB_PGDN, 0x7600, 0xA100 };
const NavKey nav_ins = { KB_INS, 0x9200, 0xA200 };
const NavKey nav_del = { KB_DEL, 0x9300, 0xA300 };

uint16_t nav(const NavKey &k, int mods)
{
    if (mods & MOD_CTRL) return k.ctrl;
    if (mods & MOD_ALT) return k.alt;
    return k.plain;
}

// F1-F12 (n 1-12) with modifiers.
uint16_t fkey(int n, int mods)
{
    if (n < 1 || n > 12) return 0;
    if (n <= 10) {
        int base = (mods & MOD_ALT) ? 0x68 : (mods & MOD_CTRL) ? 0x5E
                 : (mods & MOD_SHIFT) ? 0x54 : 0x3B;
        return (uint16_t)((base + n - 1) << 8);
    }
    int base = (mods & MOD_ALT) ? 0x8B : (mods & MOD_CTRL) ? 0x89
             : (mods & MOD_SHIFT) ? 0x87 : 0x85;
    return (uint16_t)((base + n - 11) << 8);
}

// Alt with a character: letters and digits have BIOS codes, others none.
uint16_t alt_key(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return (uint16_t)(us_scan[c - 0x20] << 8);
    if (c >= '1' && c <= '9') return (uint16_t)((0x78 + c - '1') << 8);
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return 0;
}

// What one parse step found.
struct Step {
    int used;          // bytes taken; 0 when the sequence is not complete yet
    bool event;        // an event is in ev (else the bytes were swallowed)
    ConEvent ev;
};

Step key_step(int used, uint16_t key)
{
    Step s{};
    s.used = used;
    s.event = key != 0;
    s.ev.type = ConEvent::KEY;
    s.ev.key = key;
    return s;
}

constexpr int SEQ_MAX = 32;   // a CSI longer than this is garbage: dropped

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// One mouse report: button code b (with 32 motion, 64 wheel flags), cell col/row from 1.
Step mouse_step(KeyDecoder *d, int used, int b, int col, int row, bool release)
{
    Step s{};
    s.used = used;
    if (b & 64) {                                // wheel: up and down, not sideways
        if ((b & 3) > 1 || release) return s;
        s.event = true;
        s.ev.type = ConEvent::MOUSE;
        s.ev.buttons = d->buttons;
        s.ev.wheel = (b & 3) == 0 ? -1 : 1;
        s.ev.x = clamp(col - 1, 0, 79) * 8;
        s.ev.y = clamp(row - 1, 0, 24) * 8;
        return s;
    }
    int bit = (b & 3) == 0 ? 1 : (b & 3) == 2 ? 2 : 0;   // middle button: ignored
    if (b & 32) {                                // motion with a button held
        if (!bit) return s;
    } else if (release || (b & 3) == 3) {        // SGR release, or X10 "some button up"
        if ((b & 3) == 3) d->buttons = 0;
        else if (!bit) return s;
        else d->buttons &= ~bit;
    } else {
        if (!bit) return s;
        d->buttons |= bit;
    }
    s.event = true;
    s.ev.type = ConEvent::MOUSE;
    s.ev.buttons = d->buttons;
    s.ev.x = clamp(col - 1, 0, SCR_COLS - 1) * 8;
    s.ev.y = clamp(row - 1, 0, SCR_ROWS - 1) * 8;
    return s;
}

// Decodes the final byte of a CSI sequence with its parameters.
uint16_t csi_key(const int *p, int np, unsigned char fin)
{
    int mods = np >= 2 && p[1] > 0 ? p[1] - 1 : 0;
    switch (fin) {
    case 'A': return nav(nav_up, mods);
    case 'B': return nav(nav_down, mods);
    case 'C': return nav(nav_right, mods);
    case 'D': return nav(nav_left, mods);
    case 'H': return nav(nav_home, mods);
    case 'F': return nav(nav_end, mods);
    case 'E': return 0x4C00;                         // keypad 5
    case 'Z': return KB_STAB;
    case 'P': return fkey(1, mods);
    case 'Q': return fkey(2, mods);
    case 'R': return fkey(3, mods);
    case 'S': return fkey(4, mods);
    case 'u':                                        // "CSI code ; mods u"
        if (np >= 1) {
            if (p[0] == 13) return (mods & MOD_CTRL) ? KB_CENTER : KB_ENTER;
            if (p[0] == 9) return (mods & MOD_SHIFT) ? KB_STAB : KB_TAB;
            if (p[0] == 27) return KB_ESC;
            if (p[0] == 127 || p[0] == 8) return KB_BKSP;
            if (p[0] >= 0x20 && p[0] < 0x7F)
                return (mods & MOD_ALT) ? alt_key((unsigned char)p[0])
                                        : bios_key_for_byte((unsigned char)p[0]);
        }
        return 0;
    case '~':
        if (np < 1) return 0;
        switch (p[0]) {
        case 1: case 7: return nav(nav_home, mods);
        case 2: return nav(nav_ins, mods);
        case 3: return nav(nav_del, mods);
        case 4: case 8: return nav(nav_end, mods);
        case 5: return nav(nav_pgup, mods);
        case 6: return nav(nav_pgdn, mods);
        case 11: case 12: case 13: case 14: case 15: return fkey(p[0] - 10, mods);
        case 17: case 18: case 19: case 20: case 21: return fkey(p[0] - 11, mods);
        case 23: case 24: return fkey(p[0] - 12, mods);
        case 27:                                     // "CSI 27 ; mods ; code ~"
            if (np >= 3) {
                int q[2] = { p[2], p[1] };
                return csi_key(q, 2, 'u');
            }
            return 0;
        }
        return 0;
    }
    return 0;
}

// A CSI sequence starting at b[0] = ESC, b[1] = '['.
Step csi_step(KeyDecoder *d, const unsigned char *b, int n)
{
    int i = 2;
    if (n < 3) return Step{};
    if (b[2] == '[') {                               // linux console F1-F5: ESC [ [ A-E
        if (n < 4) return Step{};
        if (b[3] >= 'A' && b[3] <= 'E') return key_step(4, fkey(b[3] - 'A' + 1, 0));
        return key_step(4, 0);
    }
    if (b[2] == 'M') {                               // X10 mouse: ESC [ M b x y
        if (n < 6) return Step{};
        return mouse_step(d, 6, b[3] - 32, b[4] - 32, b[5] - 32, false);
    }
    bool sgr_mouse = b[2] == '<';
    if (sgr_mouse) i = 3;
    int p[8] = {};
    int np = 0;
    bool digits = false;
    for (; i < n; i++) {
        unsigned char c = b[i];
        if (i >= SEQ_MAX) {                          // runaway: drop it up to its end
            d->skipping = true;
            return key_step(i, 0);
        }
        if (c >= '0' && c <= '9') {
            if (np < 8 && p[np] < 100000) p[np] = p[np] * 10 + (c - '0');
            digits = true;
        } else if (c == ';' || c == ':') {
            if (np < 7) np++;
            digits = false;
        } else if (c >= 0x20 && c <= 0x3F) {
            // other parameter or intermediate bytes: part of an unknown sequence
        } else if (c >= 0x40 && c <= 0x7E) {
            int count = np + ((digits || np > 0) ? 1 : 0);
            if (sgr_mouse) {
                if ((c == 'M' || c == 'm') && count >= 3)
                    return mouse_step(d, i + 1, p[0], p[1], p[2], c == 'm');
                return key_step(i + 1, 0);
            }
            if (b[2] >= 0x3C && b[2] <= 0x3F)        // private replies (?, >, =): none
                return key_step(i + 1, 0);
            return key_step(i + 1, csi_key(p, count, c));
        } else {
            return key_step(i, 0);                   // broken off: drop up to this byte
        }
    }
    return Step{};
}

// An SS3 sequence: ESC O [digits] final.
Step ss3_step(const unsigned char *b, int n)
{
    int i = 2, mods = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9') {
        mods = mods * 10 + (b[i] - '0');
        if (++i >= SEQ_MAX) return key_step(i, 0);
    }
    if (i >= n) return Step{};
    int m = mods > 0 ? mods - 1 : 0;
    unsigned char c = b[i];
    uint16_t key = 0;
    switch (c) {
    case 'A': key = nav(nav_up, m); break;
    case 'B': key = nav(nav_down, m); break;
    case 'C': key = nav(nav_right, m); break;
    case 'D': key = nav(nav_left, m); break;
    case 'H': key = nav(nav_home, m); break;
    case 'F': key = nav(nav_end, m); break;
    case 'E': key = 0x4C00; break;
    case 'P': key = fkey(1, m); break;
    case 'Q': key = fkey(2, m); break;
    case 'R': key = fkey(3, m); break;
    case 'S': key = fkey(4, m); break;
    case 'M': key = KB_ENTER; break;                  // keypad Enter
    default:
        if (c >= 'j' && c <= 'y') {                  // keypad in application mode
            static const char pad[] = "*+,-./0123456789";
            char ch = pad[c - 'j'];
            key = ch == ',' ? 0 : bios_key_for_byte((unsigned char)ch);
        } else if (c < 0x20) {
            return key_step(i, 0);                   // broken off
        }
    }
    return key_step(i + 1, key);
}

// Number of bytes of the UTF-8 character led by c (0: not a lead byte).
int utf8_len(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

Step utf8_step(KeyDecoder *d, const unsigned char *b, int n)
{
    int len = utf8_len(b[0]);
    if (!len) return key_step(1, 0);
    if (n < len) {
        for (int i = 1; i < n; i++)
            if ((b[i] & 0xC0) != 0x80) return key_step(i, 0);
        return Step{};
    }
    uint32_t u = b[0] & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        if ((b[i] & 0xC0) != 0x80) return key_step(i, 0);
        u = (u << 6) | (b[i] & 0x3F);
    }
    int ch = unicode_to_cp437(u);
    // Characters beyond ASCII come as the BIOS gives Alt-keypad entries: scan code 0.
    // One the code page lacks, or has only as a control code, cannot be typed.
    if (ch <= 0x7F)
        d->refused++;
    return key_step(len, ch > 0x7F ? (uint16_t)ch : 0);
}

// An application program command string "ESC _ ... ST" (ST: ESC \\ or BEL): swallowed.
// One longer than the buffer is dropped as it comes, up to its end.
Step apc_step(KeyDecoder *d, const unsigned char *b, int n)
{
    for (int i = 2; i < n; i++) {
        if (b[i] == 0x07) return key_step(i + 1, 0);
        if (b[i] == 0x1B) {
            if (i + 1 >= n) break;
            return key_step(b[i + 1] == '\\' ? i + 2 : i, 0);
        }
    }
    if (n < KEYDEC_BUF) return Step{};
    d->in_string = true;
    return key_step(b[n - 1] == 0x1B ? n - 1 : n, 0);
}

// One step at the front of the buffer.
Step parse(KeyDecoder *d, const unsigned char *b, int n)
{
    if (b[0] != 0x1B) {
        if (b[0] >= 0x80) return utf8_step(d, b, n);
        return key_step(1, bios_key_for_byte(b[0]));
    }
    if (n < 2) return Step{};
    if (b[1] == '[') return csi_step(d, b, n);
    if (b[1] == 'O') return ss3_step(b, n);
    if (b[1] == '_') return apc_step(d, b, n);
    if (b[1] == 0x1B) return key_step(1, KB_ESC);    // Escape, then whatever follows
    if (b[1] >= 0x20 && b[1] < 0x7F) {
        uint16_t k = alt_key(b[1]);
        return key_step(2, k);
    }
    if (b[1] == 0x7F || b[1] == 0x08) return key_step(2, 0x0E00);   // Alt-Backspace
    return key_step(1, KB_ESC);                       // Escape, then the control byte
}

}   // namespace

uint16_t bios_key_for_byte(unsigned char c)
{
    switch (c) {
    case 0x0D: return KB_ENTER;
    case 0x0A: return KB_CENTER;       // a bare line feed: Ctrl-Enter (or Ctrl-J)
    case 0x09: return KB_TAB;
    case 0x08: case 0x7F: return KB_BKSP;
    case 0x1B: return KB_ESC;
    case 0x00: return 0x0300;         // Ctrl-@
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    }
    if (c >= 0x01 && c <= 0x1A)       // Ctrl-letter: the letter's scan code
        return (uint16_t)((us_scan['a' + c - 1 - 0x20] << 8) | c);
    if (c >= 0x20 && c <= 0x7E)
        return (uint16_t)((us_scan[c - 0x20] << 8) | c);
    return 0;
}

void keydec_init(KeyDecoder *d)
{
    memset(d, 0, sizeof *d);
}

int keydec_room(const KeyDecoder *d)
{
    return KEYDEC_BUF - d->len;
}

int keydec_push(KeyDecoder *d, const unsigned char *bytes, int n)
{
    int take = n < keydec_room(d) ? n : keydec_room(d);
    if (take > 0) {
        memcpy(d->buf + d->len, bytes, (size_t)take);
        d->len += take;
    }
    return take;
}

static void drop(KeyDecoder *d, int n)
{
    memmove(d->buf, d->buf + n, (size_t)(d->len - n));
    d->len -= n;
}

KeyDecResult keydec_next(KeyDecoder *d, ConEvent *ev, bool timed_out)
{
    while (d->len > 0) {
        if (d->in_string) {                          // rest of an over-long ESC _ string
            unsigned char c = d->buf[0];
            if (c == 0x07) {
                d->in_string = false;
                drop(d, 1);
            } else if (c == 0x1B) {
                if (d->len < 2) {
                    if (!timed_out) return KD_NEED_MORE;
                    d->in_string = false;
                    drop(d, 1);
                    continue;
                }
                d->in_string = false;                // ST ends it; another ESC begins anew
                if (d->buf[1] == '\\') drop(d, 2);
            } else {
                drop(d, 1);
            }
            continue;
        }
        if (d->skipping) {                           // rest of an over-long sequence
            unsigned char c = d->buf[0];
            if (c < 0x20 || c > 0x7E) {
                d->skipping = false;                 // broken off: this byte is new
            } else {
                d->skipping = c <= 0x3F;             // the final byte ends it
                drop(d, 1);
            }
            continue;
        }
        Step s = parse(d, d->buf, d->len);
        if (s.used == 0) {
            if (!timed_out && d->len < KEYDEC_BUF)
                return KD_NEED_MORE;
            // Its rest never came: settle what is there.
            if (d->len == 1 && d->buf[0] == 0x1B) {
                s = key_step(1, KB_ESC);
            } else if (d->len == 2 && d->buf[0] == 0x1B && d->buf[1] == 'O') {
                s = key_step(2, alt_key('O'));
            } else {
                s = key_step(d->len, 0);
            }
        }
        drop(d, s.used);
        if (s.event) {
            *ev = s.ev;
            return KD_EVENT;
        }
    }
    return KD_EMPTY;
}
