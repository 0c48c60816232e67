// TEMPORARY: replaced by the display adapters and the Hershey font
//
// No display works yet, and every character of the font is a box of four strokes, so
// that text leaves ink where it stands.
#include "platform/graphics.h"
#include "platform/graphics_display.h"

#include <cstring>

int gr_display_open(int *w, int *h)
{
    *w = *h = 0;
    return grNotDetected;
}

void gr_display_frame(const unsigned char *, int, int) {}

void gr_display_close(void) {}

void gr_font_extent(const char *text, int size, int *w, int *h)
{
    *w = (int)strlen(text) * (size + 3);
    *h = 2 * size;
}

void gr_font_draw(const char *text, int x, int y, int size,
                  void (*segment)(int x1, int y1, int x2, int y2))
{
    int cw = size + 3, ch = 2 * size;
    for (; *text; text++, x += cw) {
        if (*text == ' ')
            continue;
        int x2 = x + cw - 2, y2 = y + ch - 1;
        segment(x, y, x2, y);
        segment(x2, y, x2, y2);
        segment(x2, y2, x, y2);
        segment(x, y2, x, y);
    }
}
