// Bar menus: items defined one by one in the active window, then run with a bar.
#include "platform/kit/kit_int.h"

#include <cctype>
#include <cstring>

// The data file list holds up to 160 entries plus its own items.
constexpr int MAX_ITEMS = 200;
constexpr int ITEM_TEXT = 81;

struct MenuItem {
    int row, col;                 // absolute
    unsigned char attr, hattr;
    int value;                    // hot key, letters in upper case
    char text[ITEM_TEXT];
};

static MenuItem items[MAX_ITEMS];
static int item_count = 0;

static int upper_value(int v)
{
    return (v >= 'a' && v <= 'z') ? v - 'a' + 'A' : v;
}

int wmenudef(int wrow, int wcol, int attr, const char *str, int htchar, int htattr,
             const char *)
{
    if (!_wrec) return _werrno = KIT_NO_WINDOW;
    KitInside in = kit_inside(_wrec);
    if (wrow < 0 || wcol < 0 || in.r0 + wrow > in.r1 || in.c0 + wcol > in.c1)
        return _werrno = KIT_OUTSIDE;
    if (item_count >= MAX_ITEMS) return _werrno = KIT_NO_MEMORY;
    MenuItem &m = items[item_count++];
    m.row = in.r0 + wrow;
    m.col = in.c0 + wcol;
    m.attr = (unsigned char)attr;
    m.hattr = (unsigned char)htattr;
    m.value = upper_value(htchar);
    // The text is kept: callers may build every item in the same buffer.
    strncpy(m.text, str, ITEM_TEXT - 1);
    m.text[ITEM_TEXT - 1] = 0;
    int room = in.c1 - m.col + 1;
    if ((int)strlen(m.text) > room) m.text[room] = 0;
    return _werrno = KIT_OK;
}

static void draw_item(const MenuItem &m, bool bar, unsigned char battr)
{
    bool hot_done = bar || m.value > 255;
    for (int i = 0; m.text[i]; i++) {
        unsigned char a = bar ? battr : m.attr;
        if (!hot_done && (unsigned char)m.text[i] == m.value) {
            a = m.hattr;
            hot_done = true;
        }
        kit_put(m.row, m.col + i, (unsigned char)m.text[i], a);
    }
}

// Item indexes in row-major (rows top to bottom, left to right) and column-major order.
static int by_row[MAX_ITEMS], by_col[MAX_ITEMS];

static void sort_orders(void)
{
    for (int i = 0; i < item_count; i++) by_row[i] = by_col[i] = i;
    // Insertion sorts, stable, so items at one place keep their defining order.
    for (int i = 1; i < item_count; i++) {
        for (int j = i; j > 0; j--) {
            const MenuItem &a = items[by_row[j - 1]], &b = items[by_row[j]];
            if (a.row < b.row || (a.row == b.row && a.col <= b.col)) break;
            int t = by_row[j]; by_row[j] = by_row[j - 1]; by_row[j - 1] = t;
        }
        for (int j = i; j > 0; j--) {
            const MenuItem &a = items[by_col[j - 1]], &b = items[by_col[j]];
            if (a.col < b.col || (a.col == b.col && a.row <= b.row)) break;
            int t = by_col[j]; by_col[j] = by_col[j - 1]; by_col[j - 1] = t;
        }
    }
}

static int position_in(const int *order, int item)
{
    for (int i = 0; i < item_count; i++)
        if (order[i] == item) return i;
    return 0;
}

static int step(const int *order, int item, int delta)
{
    int p = (position_in(order, item) + delta + item_count) % item_count;
    return order[p];
}

static int item_at(int row, int col)
{
    for (int i = 0; i < item_count; i++)
        if (items[i].row == row && col >= items[i].col &&
            col < items[i].col + (int)strlen(items[i].text))
            return i;
    return -1;
}

static int item_with_key(int ch)
{
    for (int i = 0; i < item_count; i++)
        if (items[i].value <= 255 && items[i].value == upper_value(ch)) return i;
    return -1;
}

// Mode is 0 everywhere in the program: the bar moves and Enter or a hot key chooses.
int wmenuget(int battr, int taginit, int)
{
    if (!_wrec) { item_count = 0; _werrno = KIT_NO_WINDOW; return 0; }
    if (item_count == 0) { _werrno = KIT_NO_ITEM; return 0; }
    sort_orders();
    kit_idle_restart();
    for (int i = 0; i < item_count; i++) draw_item(items[i], false, 0);

    int cur = item_with_key(taginit);
    if (cur < 0 || taginit == 0) cur = by_row[0];

    int result = -1;
    int code = KIT_OK;
    while (result < 0) {
        draw_item(items[cur], true, (unsigned char)battr);
        hw_cursor.row = items[cur].row;
        hw_cursor.col = items[cur].col;
        KitClick click;
        uint16_t k = kit_readkey(&click, true);
        int ch = k & 0xFF, scan = k >> 8;
        int next = cur;
        if (click.valid) {
            // A click on an item moves the bar there before it counts as Enter.
            int at = item_at(click.row, click.col);
            if (at >= 0) next = at;
            draw_item(items[cur], false, 0);
            cur = next;
            draw_item(items[cur], true, (unsigned char)battr);
            result = items[cur].value;
            break;
        }
        if (ch == CH_ENTER) {
            result = items[cur].value;
            break;
        }
        if (ch == CH_ESC) {
            if (_wesc) {
                draw_item(items[cur], false, 0);
                result = 0;
                code = KIT_ESCAPE;
            }
            continue;
        }
        if (ch == CH_TAB) next = step(by_row, cur, +1);
        else if (ch == 0) {
            switch (scan) {
            case SCAN_HOME: next = by_row[0]; break;                 // Home
            case SCAN_END: next = by_row[item_count - 1]; break;    // End
            case SCAN_LEFT: case SCAN_TAB: next = step(by_row, cur, -1); break;  // Left, Shift-Tab
            case SCAN_RIGHT: next = step(by_row, cur, +1); break;     // Right
            case SCAN_UP: next = step(by_col, cur, -1); break;     // Up
            case SCAN_DOWN: next = step(by_col, cur, +1); break;     // Down
            }
        } else {
            int hit = item_with_key(ch);
            if (hit >= 0) {
                draw_item(items[cur], false, 0);
                cur = hit;
                draw_item(items[cur], true, (unsigned char)battr);
                result = items[cur].value;
                break;
            }
        }
        if (next != cur) {
            draw_item(items[cur], false, 0);
            cur = next;
        }
    }
    item_count = 0;
    _werrno = code;
    return result;
}
