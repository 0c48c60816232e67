// The window stack: opening and closing with the saved cells, borders, titles, messages,
// clearing, the cursor, the scroll region and scrolling.
#include "platform/kit/kit_int.h"

#include <cstring>

// Every window the program keeps open at once fits: its deepest stack is a handful of
// windows, so 24 fixed slots with a whole-screen save area each never run out.
constexpr int MAX_WINDOWS = 24;
// Slot i of the pool, the save areas and the titles belongs to the window opened at depth i.
// Windows close in reverse order of opening, so win_depth is both the number open and the next
// free slot, and a record stays in place while its window is open.
static _wrec_t win_pool[MAX_WINDOWS];
static Cell win_save[MAX_WINDOWS][SCR_ROWS * SCR_COLS];
static char win_title[MAX_WINDOWS][81];
static int win_depth = 0;
static int next_handle = 1;

// Box characters in code page 437: top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right. 0 single, 1 double, 2 double across with single sides,
// 3 single across with double sides, 4 solid block; 5 has no border.
static const unsigned char box_chars[5][6] = {
    { 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9 },
    { 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC },
    { 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE },
    { 0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD },
    { 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB },
};

// Also the way out on success: KIT_OK then clears the code an earlier call left in _werrno.
static int fail(int code)
{
    _werrno = code;
    return code;
}

// For a window over columns 10 to 29 and a title of 4, position 1 starts at 10 + 2 = 12, position
// 2 at 10 + 10 - 2 = 18, and the others at 29 - 4 - 1 = 24.
static void draw_title(_wrec_t *w)
{
    if (!w->title || !w->title[0] || !w->border) return;
    int len = (int)strlen(w->title);
    int col;
    if (w->tpos == 1) col = w->scol + 2;
    else if (w->tpos == 2) col = w->scol + (w->ecol - w->scol + 1) / 2 - len / 2;
    else col = w->ecol - len - 1;
    for (int i = 0; i < len; i++)
        kit_put(w->srow, col + i, (unsigned char)w->title[i], w->tattr);
}

void kit_draw_border(_wrec_t *w)
{
    // This test also guards the table below: type 5 has no row in box_chars, and its windows have
    // border 0.
    if (!w->border) return;
    const unsigned char *b = box_chars[w->btype];
    unsigned char a = w->battr;
    for (int c = w->scol + 1; c < w->ecol; c++) {
        kit_put(w->srow, c, b[1], a);
        kit_put(w->erow, c, b[1], a);
    }
    for (int r = w->srow + 1; r < w->erow; r++) {
        kit_put(r, w->scol, b[3], a);
        kit_put(r, w->ecol, b[3], a);
    }
    kit_put(w->srow, w->scol, b[0], a);
    kit_put(w->srow, w->ecol, b[2], a);
    kit_put(w->erow, w->scol, b[4], a);
    kit_put(w->erow, w->ecol, b[5], a);
    draw_title(w);
}

static void fill(int r0, int c0, int r1, int c1, unsigned char attr)
{
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            kit_put(r, c, ' ', attr);
}

// Makes the scroll region the whole inside, in absolute cells. The border flag must be set first,
// since kit_inside reads it.
static void reset_region(_wrec_t *w)
{
    KitInside in = kit_inside(w);
    w->slrow = (unsigned char)in.r0;
    w->slcol = (unsigned char)in.c0;
    w->elrow = (unsigned char)in.r1;
    w->elcol = (unsigned char)in.c1;
}

// Everything is checked before a slot is taken, so a refused call changes nothing but _werrno and
// returns 0, which is never a handle.
int wopen(int srow, int scol, int erow, int ecol, int btype, int battr, int wattr)
{
    if (btype < 0 || btype > 5) { _werrno = KIT_BAD_BORDER; return 0; }
    int b = btype == 5 ? 0 : 1;
    // A border needs a span of at least 2 each way, which leaves one cell inside: rows 5 to 7 keep
    // row 6 for text. Without a border a single cell is enough.
    if (srow < 0 || scol < 0 || erow >= SCR_ROWS || ecol >= SCR_COLS ||
        erow - srow < 2 * b || ecol - scol < 2 * b) {
        _werrno = KIT_OUTSIDE;
        return 0;
    }
    if (win_depth >= MAX_WINDOWS) { _werrno = KIT_NO_MEMORY; return 0; }

    int slot = win_depth++;
    _wrec_t *w = &win_pool[slot];
    memset(w, 0, sizeof *w);
    w->wbuf = win_save[slot];
    Cell *save = w->wbuf;
    // The cells are saved before anything is drawn over them, packed row by row; wclose reads them
    // back in the same order with the same corners.
    for (int r = srow; r <= erow; r++)
        for (int c = scol; c <= ecol; c++)
            *save++ = vram[r][c];

    w->prev = _wrec;
    if (_wrec) _wrec->next = w;
    w->whandle = next_handle++;
    if (next_handle > 0x7FFF) next_handle = 1;
    w->srow = (unsigned char)srow; w->scol = (unsigned char)scol;
    w->erow = (unsigned char)erow; w->ecol = (unsigned char)ecol;
    w->btype = (unsigned char)btype;
    w->battr = (unsigned char)battr;
    w->wattr = (unsigned char)wattr;
    // attr is the colour for wprintf text and can change through wtextattr; wattr stays as opened
    // and colours the blanks left by scrolling or by removing the border.
    w->attr = (unsigned char)wattr;
    w->border = (unsigned char)b;
    win_title[slot][0] = 0;
    w->title = nullptr;
    reset_region(w);
    _wrec = w;

    kit_draw_border(w);
    KitInside in = kit_inside(w);
    fill(in.r0, in.c0, in.r1, in.c1, (unsigned char)wattr);
    w->row = (unsigned char)in.r0;
    w->column = (unsigned char)in.c0;
    kit_sync_cursor();
    _werrno = KIT_OK;
    return w->whandle;
}

// Puts back the cells the window covered and makes the one below active, with the hardware cursor
// at that window's own remembered place. After the last window closes, the hardware cursor stays
// where it was.
int wclose(void)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    const Cell *save = w->wbuf;
    for (int r = w->srow; r <= w->erow; r++)
        for (int c = w->scol; c <= w->ecol; c++)
            vram[r][c] = *save++;
    _wrec = w->prev;
    if (_wrec) _wrec->next = nullptr;
    win_depth--;
    kit_sync_cursor();
    return fail(KIT_OK);
}

// Clears the whole inside, whatever the scroll region, and sends the cursor to its top-left cell.
// The given attribute is used for this fill only; later text keeps the window's own.
int wcclear(int attr)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    KitInside in = kit_inside(_wrec);
    fill(in.r0, in.c0, in.r1, in.c1, (unsigned char)attr);
    _wrec->row = (unsigned char)in.r0;
    _wrec->column = (unsigned char)in.c0;
    kit_sync_cursor();
    return fail(KIT_OK);
}

int wborder(int btype)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    if (btype < 0 || btype > 5) return fail(KIT_BAD_BORDER);
    _wrec_t *w = _wrec;
    int b = btype == 5 ? 0 : 1;
    // A window opened without a border may be too small to take one now.
    if (b && (w->erow - w->srow < 2 || w->ecol - w->scol < 2)) return fail(KIT_OUTSIDE);
    // This must run while w->border still tells of the old border. The title's cells are blanked
    // too, but the title is kept, so a later border shows it again.
    if (!b && w->border) {
        // The border's cells join the inside as blanks.
        for (int c = w->scol; c <= w->ecol; c++) {
            kit_put(w->srow, c, ' ', w->wattr);
            kit_put(w->erow, c, ' ', w->wattr);
        }
        for (int r = w->srow; r <= w->erow; r++) {
            kit_put(r, w->scol, ' ', w->wattr);
            kit_put(r, w->ecol, ' ', w->wattr);
        }
    }
    w->btype = (unsigned char)btype;
    w->border = (unsigned char)b;
    kit_draw_border(w);
    // The inside has changed size, so limits set by wsbounds are dropped, and below the cursor is
    // pulled in: one at the top-left corner of a borderless window moves one cell down and right
    // when a border comes.
    reset_region(w);
    KitInside in = kit_inside(w);
    if (w->row < in.r0) w->row = (unsigned char)in.r0;
    if (w->row > in.r1) w->row = (unsigned char)in.r1;
    if (w->column < in.c0) w->column = (unsigned char)in.c0;
    if (w->column > in.c1) w->column = (unsigned char)in.c1;
    return fail(KIT_OK);
}

int wtitle(const char *str, int tpos, int tattr)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    if (tpos < 0 || tpos > 3) return fail(KIT_BAD_TITLE_POS);
    if (!w->border) return fail(KIT_NO_BORDER);
    int len = (int)strlen(str);
    if (len > w->ecol - w->scol - 1) return fail(KIT_TOO_LONG);
    char *keep = win_title[w - win_pool];
    // The text is copied, so the caller may reuse its buffer. A window spans at most 80 columns,
    // so the length test above allows 78 characters at most, which fit the 81 bytes with their
    // zero.
    memcpy(keep, str, (size_t)len + 1);
    // Redrawing the border erases the title shown before.
    w->title = nullptr;
    kit_draw_border(w);
    w->title = keep;
    w->tpos = (unsigned char)tpos;
    w->tattr = (unsigned char)tattr;
    // An empty string draws nothing here, so it serves to remove a title.
    draw_title(w);
    return fail(KIT_OK);
}

// Writes over the top border row, or the bottom one when edge is not 0. The text is not
// remembered: the next drawing of the border wipes it out.
int wmessage(const char *str, int edge, int offs, int attr)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    if (!w->border) return fail(KIT_NO_BORDER);
    int len = (int)strlen(str);
    // offs counts from the corner itself, and the text may run through the opposite corner: with
    // columns 10 to 29 and offs 15, 5 characters end at 29 and 6 are refused.
    if (offs < 0 || w->scol + offs + len > w->ecol + 1) return fail(KIT_TOO_LONG);
    int row = edge ? w->erow : w->srow;
    for (int i = 0; i < len; i++)
        kit_put(row, w->scol + offs + i, (unsigned char)str[i], (unsigned char)attr);
    return fail(KIT_OK);
}

int wgotoxy(int wrow, int wcol)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    KitInside in = kit_inside(_wrec);
    if (wrow < 0 || wcol < 0 || in.r0 + wrow > in.r1 || in.c0 + wcol > in.c1) return fail(KIT_OUTSIDE);
    _wrec->row = (unsigned char)(in.r0 + wrow);
    _wrec->column = (unsigned char)(in.c0 + wcol);
    kit_sync_cursor();
    return fail(KIT_OK);
}

int wtextattr(int attr)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    _wrec->attr = (unsigned char)attr;
    return fail(KIT_OK);
}

// The limits count from the inside's top-left cell and need at least two rows, though one column
// will do. They steer wscroll only; wprintf scrolls the whole inside when it runs past the last
// row.
int wsbounds(int srow, int scol, int erow, int ecol)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    KitInside in = kit_inside(_wrec);
    if (srow < 0 || scol < 0 || srow >= erow || scol > ecol ||
        in.r0 + erow > in.r1 || in.c0 + ecol > in.c1)
        return fail(KIT_OUTSIDE);
    _wrec->slrow = (unsigned char)(in.r0 + srow);
    _wrec->slcol = (unsigned char)(in.c0 + scol);
    _wrec->elrow = (unsigned char)(in.r0 + erow);
    _wrec->elcol = (unsigned char)(in.c0 + ecol);
    return fail(KIT_OK);
}

int wscroll(int count, int direction)
{
    if (!_wrec) return fail(KIT_NO_WINDOW);
    _wrec_t *w = _wrec;
    int r0 = w->slrow, r1 = w->elrow, c0 = w->slcol, c1 = w->elcol;
    int height = r1 - r0 + 1;
    if (count <= 0) return fail(KIT_OK);
    // A count of the full height or more just blanks the region. Uncut, 7 over rows 5 to 9 would
    // start the upward fill at row 3, outside it.
    if (count > height) count = height;
    if (direction) {
        // Upward goes from the top and downward from the bottom, so each row is read before it is
        // overwritten. Up by 2 over rows 5 to 9, row 5 takes row 7, row 7 takes row 9, and rows 8
        // and 9 are blanked.
        for (int r = r0; r <= r1 - count; r++)
            for (int c = c0; c <= c1; c++) vram[r][c] = vram[r + count][c];
        fill(r1 - count + 1, c0, r1, c1, w->wattr);
    } else {
        for (int r = r1; r >= r0 + count; r--)
            for (int c = c0; c <= c1; c++) vram[r][c] = vram[r - count][c];
        fill(r0, c0, r0 + count - 1, c1, w->wattr);
    }
    return fail(KIT_OK);
}

// Closes every window without touching the screen (test set-up).
void kit_reset_windows(void)
{
    // Depth and active window must be cleared together, as wopen takes its slot from one and its
    // link from the other. Handles go on counting.
    win_depth = 0;
    _wrec = nullptr;
}
