// keycodes.h - the BIOS key codes by name, part of the terminal's face (term.h
// includes it; use it through term.h or kit.h).
//
// A key is a 16-bit code as the BIOS keyboard service gives it: the scan code in the
// high byte, the character in the low byte, 0 for the extended keys (arrows, Home, End,
// PgUp, PgDn, Ins, Del, Shift-Tab, Ctrl-arrows), which a getch-style read delivers as a
// 0 and then the scan code. The terminal makes these codes, the kit and the program
// compare with them. (The names avoid the KEY_ prefix, which curses takes for macros.)
#pragma once
#include <cstdint>

// Characters of the keys that have one.
enum : unsigned char {
    CH_BKSP = 0x08, CH_TAB = 0x09, CH_CENTER = 0x0A, CH_ENTER = 0x0D, CH_ESC = 0x1B,
};

// Scan codes: the high byte of a code, the second read of an extended key.
enum : unsigned char {
    SCAN_ESC = 0x01, SCAN_BKSP = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C,
    SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B,
    SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51,
    SCAN_INS = 0x52, SCAN_DEL = 0x53, SCAN_CLEFT = 0x73, SCAN_CRIGHT = 0x74,
};

// Whole codes. Shift-Tab is the Tab key's scan code with no character.
enum : uint16_t {
    KB_ESC = SCAN_ESC << 8 | CH_ESC,           // 0x011B
    KB_BKSP = SCAN_BKSP << 8 | CH_BKSP,        // 0x0E08
    KB_TAB = SCAN_TAB << 8 | CH_TAB,           // 0x0F09
    KB_STAB = SCAN_TAB << 8,                   // 0x0F00
    KB_ENTER = SCAN_ENTER << 8 | CH_ENTER,     // 0x1C0D
    KB_CENTER = SCAN_ENTER << 8 | CH_CENTER,   // 0x1C0A, Ctrl-Enter
    KB_HOME = SCAN_HOME << 8, KB_UP = SCAN_UP << 8, KB_PGUP = SCAN_PGUP << 8,
    KB_LEFT = SCAN_LEFT << 8, KB_RIGHT = SCAN_RIGHT << 8, KB_END = SCAN_END << 8,
    KB_DOWN = SCAN_DOWN << 8, KB_PGDN = SCAN_PGDN << 8, KB_INS = SCAN_INS << 8,
    KB_DEL = SCAN_DEL << 8, KB_CLEFT = SCAN_CLEFT << 8, KB_CRIGHT = SCAN_CRIGHT << 8,
};
static_assert(KB_ESC == 0x011B && KB_ENTER == 0x1C0D && KB_UP == 0x4800 && KB_DEL == 0x5300,
              "the BIOS codes");
