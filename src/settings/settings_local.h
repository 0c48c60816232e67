// settings_local.h - what the settings screen and its editors share among themselves.
#pragma once

// Window rows of the screen's messages: the status line and the key hint below it.
constexpr int MSG_ROW = 20, HINT_ROW = 21;

// Writes `text` centred on window row `wrow` in the screen's colours.
void say(int wrow, const char *text);
// Blanks the middle 60 cells of window row `wrow` (black on blue).
void blank_row(int wrow);
// Shows the screen as it stands now: a message that the next step overwrites before
// any wait would otherwise never be seen.
void show_now(void);
// Defines `count` numbered selector entries from `first` in tab (two characters each,
// blank-padded, or zero-padded with `zero_pad`; numbers past 99 wrap to 00).
void def_numbers(char (*tab)[3], int first, int count, bool zero_pad);
