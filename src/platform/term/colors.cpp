// IBM text attributes to curses colours.
#include "platform/term/colors.h"

short ibm_to_curses(int ibm)
{
    static const short map[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    // The mask drops the bright bit, so 12 maps like 4, to 1.
    return map[ibm & 7];
}

TermStyle attr_style(unsigned char attr, int colors)
{
    TermStyle s{};
    int fg = attr & 0x0F;
    s.fg = ibm_to_curses(fg);
    if (fg & 8) {
        if (colors >= 16) s.fg = (short)(s.fg + 8);
        else s.bold = true;
    }
    s.bg = ibm_to_curses((attr >> 4) & 7);
    s.blink = (attr & 0x80) != 0;
    return s;
}

short attr_pair(unsigned char attr, int colors, int pairs)
{
    TermStyle s = attr_style(attr, colors);
    int n = colors >= 16 ? 16 : 8;
    // Attribute 0x1F gives 1 + 4 * 8 + 7 = 40 with 8 colours, 1 + 4 * 16 + 15 = 80 with 16.
    int pair = 1 + s.bg * n + s.fg;
    // Pair numbers end at pairs - 1, so equality already falls back.
    return pair < pairs ? (short)pair : 0;
}
