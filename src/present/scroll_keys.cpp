// The scrolling view's keys: moving through the list a page or a line at a time, and
// editing the NOTES field of the reading under the marker.
#include <cstring>

#include "platform/kit/kit.h"
#include "present/scroll_view.h"
#include "readings/table.h"
#include "ui/attrs.h"

void key_home(ScrollView *v)
{
    v->top_line = 0;
    draw_list(v);
    move_to(v, LIST_TOP, NOTES_FIRST);
}

// PgUp: a page back, or to the first reading when less than a page is above.
static void key_pgup(ScrollView *v)
{
    if (v->top_line > 0) {
        v->top_line = v->top_line < LIST_ROWS ? 0 : v->top_line - LIST_ROWS;
        draw_list(v);
    }
    move_to(v, LIST_TOP, NOTES_FIRST);
}

// End: the last page when there is more than one, and the marker on the bottom row.
static void key_end(ScrollView *v)
{
    if (num_recs > LIST_ROWS - 1) {
        v->top_line = num_recs - LIST_ROWS;
        draw_list(v);
    }
    move_to(v, LIST_BOTTOM, NOTES_FIRST);
}

// PgDn: only with at least two readings below the list; a page on, or as far as shows
// the last page.
static void key_pgdn(ScrollView *v)
{
    if (v->top_line + LIST_ROWS + 1 >= num_recs)
        return;
    if (v->top_line + 2 * LIST_ROWS + 1 < num_recs)
        v->top_line += LIST_ROWS;
    else
        v->top_line = num_recs - LIST_ROWS;
    draw_list(v);
    move_to(v, LIST_TOP, NOTES_FIRST);
}

// Up: the marker a row up, or on row 6 the list one line down (one scroll, one line).
static void key_up(ScrollView *v)
{
    marker_off(v);
    if (v->curr_row > LIST_TOP) {
        v->curr_row--;
    } else if (v->top_line > 0) {
        v->top_line--;
        wscroll(1, 0);
        show_line(v, LIST_TOP);
    }
    marker_on(v);
    wgotoxy(v->curr_row, v->curr_col);
}

// Down: the marker a row down, or on row 22 the list one line up while readings remain.
static void key_down(ScrollView *v)
{
    marker_off(v);
    if (v->curr_row < LIST_BOTTOM) {
        v->curr_row++;
    } else if (v->top_line + LIST_ROWS < num_recs) {
        v->top_line++;
        wscroll(1, 1);
        show_line(v, LIST_BOTTOM);
    }
    marker_on(v);
    wgotoxy(v->curr_row, v->curr_col);
}

// Writes the 20 NOTES characters of the marked row again.
static void show_notes(ScrollView *v)
{
    wgotoxy(v->curr_row, NOTES_FIRST);
    wprintf("%.20s", view_record(v, v->curr_row) + NOTES_REC);
}

// Backspace: a column left (not past the field's start), then that character blanked.
static void key_backspace(ScrollView *v)
{
    if (v->curr_col > NOTES_FIRST)
        v->curr_col--;
    wprintc(v->curr_row, v->curr_col, ATTR_SCREEN, ' ');
    view_record(v, v->curr_row)[v->curr_col - 2] = ' ';
}

// Delete: the rest of the field moves one place left; its last character becomes blank.
static void key_delete(ScrollView *v)
{
    char *rec = view_record(v, v->curr_row);
    int at = v->curr_col - 2;
    memmove(rec + at, rec + at + 1, (size_t)(70 - at));
    rec[70] = ' ';
    show_notes(v);
}

// Insert: toggles the mode; the block cursor shows insert, the underline overtype.
static void key_insert(ScrollView *v)
{
    v->ins_mode = !v->ins_mode;
    if (v->ins_mode)
        setcursz(0, 13);
    else
        setcursz(12, 13);
}

// A printable character: in insert mode the field from the cursor first moves one place
// right (its last character is lost) and the cursor stays; in overtype mode the cursor
// moves on, up to the field's last column.
static void key_char(ScrollView *v, unsigned char ch)
{
    char *rec = view_record(v, v->curr_row);
    int at = v->curr_col - 2;
    if (v->ins_mode) {
        memmove(rec + at + 1, rec + at, (size_t)(70 - at));
        show_notes(v);
    }
    wprintc(v->curr_row, v->curr_col, ATTR_SCREEN, ch);
    rec[at] = (char)ch;
    if (!v->ins_mode && v->curr_col < NOTES_LAST)
        v->curr_col++;
}

static void key_extended(ScrollView *v, unsigned char scan)
{
    switch (scan) {
    case SCAN_HOME: key_home(v); break;
    case SCAN_PGUP: key_pgup(v); break;
    case SCAN_END: key_end(v); break;
    case SCAN_PGDN: key_pgdn(v); break;
    case SCAN_UP: key_up(v); break;
    case SCAN_DOWN: key_down(v); break;
    case SCAN_LEFT:
        if (v->curr_col > NOTES_FIRST) v->curr_col--;
        break;
    case SCAN_RIGHT:
        if (v->curr_col < NOTES_LAST) v->curr_col++;
        break;
    case SCAN_DEL: key_delete(v); break;
    case SCAN_INS: key_insert(v); break;
    default: break;                          // other extended keys do nothing
    }
}

bool scroll_key(ScrollView *v)
{
    unsigned char c = v->kb_char;
    if (c == CH_ESC)
        return false;
    // Notes changed in a reading (not on a spare line below the last one) are a change
    // of the table: leaving the data menu then offers a save, whatever the state says.
    char *rec = view_record(v, v->curr_row);
    bool reading = rec != v->spare[v->curr_row - LIST_TOP];
    char before[REC_NOTES_LEN];
    memcpy(before, rec + REC_NOTES, sizeof before);
    if (c == 0) {
        key_extended(v, v->kb_char2);
    } else if (c == CH_ENTER) {
        v->curr_col = NOTES_FIRST;           // Enter: to the field's start, then as Down
        key_down(v);
    } else if (c == CH_BKSP) {
        key_backspace(v);
    } else if ((c >= 32 && c <= 126) || (c >= 0x80 && c <= 0xFE)) {
        // ASCII, or a code page 437 character above it: an accented letter typed in
        // UTF-8. 0xFF, the no-break space, is left out (a blank that is none).
        key_char(v, c);
    }
    if (reading && memcmp(before, rec + REC_NOTES, sizeof before) != 0)
        notes_changed = 1;
    wgotoxy(v->curr_row, v->curr_col);
    return true;
}
