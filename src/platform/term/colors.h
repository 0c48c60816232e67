// colors.h - IBM text attributes as curses colours.
//
// IBM numbers its colours 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey (8-15 the bright ones); curses swaps blue with red and cyan with brown.
#pragma once

struct TermStyle {
    short fg, bg;      // curses colour numbers (fg 8-15 only when the terminal has them)
    bool bold;         // bright foreground on a terminal of 8 colours
    bool blink;        // attribute bit 7
};

// The curses colour of IBM colour 0-7.
short ibm_to_curses(int ibm);

// How a cell of this attribute is drawn on a terminal with `colors` colours.
TermStyle attr_style(unsigned char attr, int colors);

// The colour pair that draws the attribute: 1 + background * n + foreground, where n is
// 16 when bright foregrounds are colours of their own, else 8. Pair 0 (the terminal's
// default colours) is the fall-back when the terminal has too few pairs.
short attr_pair(unsigned char attr, int colors, int pairs);
