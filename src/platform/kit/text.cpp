// Writing text into the active window: centred lines, formatted output with control
// characters, strings at a position, single cells, clearing to the end.
#include "platform/kit/kit_int.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

static int done(int code)
{
    _werrno = code;
    return code;
}

int wcenters(int wrow, int attr, const char *str)
{
    if (!_wrec) return done(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    KitInside in = kit_inside(w);
    if (wrow < 0 || in.r0 + wrow > in.r1) return done(KIT_OUTSIDE);
    int width = w->border ? w->ecol - w->scol - 1 : w->ecol - w->scol;
    int len = (int)strlen(str);
    if (len > width) return done(KIT_TOO_LONG);
    int col = in.c0 + width / 2 - len / 2;
    for (int i = 0; i < len; i++)
        kit_put(in.r0 + wrow, col + i, (unsigned char)str[i], (unsigned char)attr);
    return done(KIT_OK);
}

// Moves the cursor to the next row, scrolling the inside up one row past the last.
static void next_row(_wrec_t *w, const KitInside &in)
{
    w->column = (unsigned char)in.c0;
    if (w->row < in.r1) {
        w->row++;
        return;
    }
    for (int r = in.r0; r < in.r1; r++)
        for (int c = in.c0; c <= in.c1; c++) vram[r][c] = vram[r + 1][c];
    for (int c = in.c0; c <= in.c1; c++) kit_put(in.r1, c, ' ', w->wattr);
}

int wprintf(const char *fmt, ...)
{
    if (!_wrec) return done(KIT_NO_WINDOW);
    char buf[256];                      // the formatted text is cut at 255 characters
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);

    _wrec_t *w = _wrec;
    KitInside in = kit_inside(w);
    for (const unsigned char *p = (const unsigned char *)buf; *p; p++) {
        switch (*p) {
        case 0x07:
            dispch(7);
            break;
        case 0x08:
            if (w->column > in.c0) w->column--;
            break;
        case 0x09: {
            int rel = ((w->column - in.c0) / 8 + 1) * 8;
            if (in.c0 + rel > in.c1) next_row(w, in);
            else w->column = (unsigned char)(in.c0 + rel);
            break;
        }
        case 0x0A:
            next_row(w, in);
            break;
        case 0x0D:
            w->column = (unsigned char)in.c0;
            break;
        default:
            // The cursor may rest just past the right edge; the next character
            // written there goes to the start of the next row.
            if (w->column > in.c1) next_row(w, in);
            kit_put(w->row, w->column, *p, w->attr);
            w->column++;
        }
    }
    kit_sync_cursor();
    if (hw_cursor.col > in.c1) hw_cursor.col = in.c1;
    return done(KIT_OK);
}

int wprints(int wrow, int wcol, int attr, const char *str)
{
    if (!_wrec) return done(KIT_NO_WINDOW);
    KitInside in = kit_inside(_wrec);
    int row = in.r0 + wrow, col = in.c0 + wcol;
    if (wrow < 0 || wcol < 0 || row > in.r1 || col > in.c1) return done(KIT_OUTSIDE);
    for (const unsigned char *p = (const unsigned char *)str; *p; p++) {
        if (col > in.c1) {
            col = in.c0;
            if (++row > in.r1) return done(KIT_TOO_LONG);
        }
        kit_put(row, col++, *p, (unsigned char)attr);
    }
    return done(KIT_OK);
}

int wprintc(int wrow, int wcol, int attr, int ch)
{
    if (!_wrec) return done(KIT_NO_WINDOW);
    KitInside in = kit_inside(_wrec);
    if (wrow < 0 || wcol < 0 || in.r0 + wrow > in.r1 || in.c0 + wcol > in.c1) return done(KIT_OUTSIDE);
    kit_put(in.r0 + wrow, in.c0 + wcol, (unsigned char)ch, (unsigned char)attr);
    return done(KIT_OK);
}

int wclreos(void)
{
    if (!_wrec) return done(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    KitInside in = kit_inside(w);
    for (int c = w->column; c <= in.c1; c++) kit_put(w->row, c, ' ', w->attr);   // none when past the edge
    for (int r = w->row + 1; r <= in.r1; r++)
        for (int c = in.c0; c <= in.c1; c++) kit_put(r, c, ' ', w->attr);
    return done(KIT_OK);
}
