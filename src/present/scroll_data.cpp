// scroll_data: the Display choice. The header and the readings in one window over the
// data menu, a row marker moved through them with keys and mouse, and the NOTES column
// typed straight into the table.
#include "present/present.h"

#include <cstring>

#include "platform/kit/kit.h"
#include "present/scroll_view.h"
#include "readings/table.h"
#include "ui/attrs.h"

static const char title_file[] = "  Display Data File:           ";
static const char title_download[] = "  Display Download Data  ";
static const char bottom_text[] = "  Press Escape to return to menu  ";
static_assert(sizeof title_file == 32, "the title's working copy is 32 characters");

// The window's rows 0-5: three header lines, an empty row, the heading and its rule.
static const struct { int row, pos; const char *fmt; } header_lines[] = {
    { 0, 0, "%.70s" }, { 1, 72, "%.70s" }, { 2, 144, "%.59s" },
    { 4, 207, "%.63s" }, { 5, 272, "%.71s" },
};

char *view_record(ScrollView *v, int row)
{
    int idx = v->top_line + row - LIST_TOP;
    if (idx < num_recs)
        return disp_buff + idx * REC_LEN;
    return v->spare[row - LIST_TOP];
}

void show_line(ScrollView *v, int row)
{
    wgotoxy(row, 2);
    wprintf("%.71s", view_record(v, row));
}

void draw_list(ScrollView *v)
{
    memset(v->spare, ' ', sizeof v->spare);   // the empty rows are blanked below
    wgotoxy(LIST_TOP, 0);
    wclreos();
    for (int row = LIST_TOP; row <= LIST_BOTTOM; row++) {
        if (v->top_line + row - LIST_TOP >= num_recs)
            break;
        show_line(v, row);
    }
}

void marker_off(const ScrollView *v)
{
    wprintc(v->curr_row, 1, ATTR_MARKER, ' ');
    wprintc(v->curr_row, 35, ATTR_MARKER, ' ');
}

void marker_on(const ScrollView *v)
{
    wprintc(v->curr_row, 1, ATTR_MARKER, '>');
    wprintc(v->curr_row, 35, ATTR_MARKER, '<');
}

void move_to(ScrollView *v, int row, int col)
{
    marker_off(v);
    v->curr_row = row;
    v->curr_col = col;
    marker_on(v);
    wgotoxy(v->curr_row, v->curr_col);
}

// The data menu's frame goes (its window stays active below the view), the view's
// window opens with title, bottom text, header lines and scroll region; the pointer is
// held to the NOTES columns. Leaves the view's window active.
static void open_view(ScrollView *v)
{
    memcpy(v->title_string, title_file, sizeof title_file);
    wborder(5);
    wopen(0, 2, 24, 78, 0, ATTR_SCREEN, ATTR_SCREEN);
    wtextattr(ATTR_SCREEN);

    if (buff_has_file()) {
        memcpy(v->title_string + 21, file_name, 8);
        wtitle(v->title_string, 2, ATTR_SCREEN);
    } else {
        wtitle(title_download, 2, ATTR_SCREEN);
    }
    wmessage(bottom_text, 1, 22, ATTR_SCREEN);
    for (const auto &h : header_lines) {
        wgotoxy(h.row, 2);
        wprintf(h.fmt, header + h.pos);
    }
    wsbounds(LIST_TOP, 2, LIST_BOTTOM, 73);

    if (_mouse) {
        mshbounds(448, 600);                 // window columns 53 to 72
        msvbounds(0, 192);
        mscursor(0, 0x00FF, 0x7000);         // keeps the character, shown in 0x70
        msgotoxy(528, 32);
        msshowcur();
        // Clicks that ended earlier screens are no part of this one.
        int b, x, y, n;
        msstatus(&b, &x, &y);
        msbpress(0, &b, &n, &x, &y);
    }
}

// The pointer gets the whole screen back, the view's window closes and the data menu's
// frame (and with it its title) is drawn again. Leaves the data menu's window active
// and the cursor hidden.
static void close_view(void)
{
    if (_mouse) {
        mshbounds(0, 632);
        msvbounds(0, 192);
        mshidecur();
    }
    wclose();
    wborder(0);
    setcursz(32, 32);
}

void scroll_data(void)
{
    ScrollView v{};
    open_view(&v);
    setcursz(12, 13);                        // underline: overtype
    v.ins_mode = 0;
    v.curr_row = LIST_TOP;
    v.curr_col = NOTES_FIRST;
    key_home(&v);
    do
        scroll_wait(&v);
    while (scroll_key(&v));
    close_view();
}
