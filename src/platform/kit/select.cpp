// Selection lists: strings shown one at a time at the window cursor, chosen with Enter.
#include "platform/kit/kit_int.h"

#include <cstring>

// Strings gather here through wsseldef until wsselget runs the list. Every way out of wsselget
// leaves the count at zero, so a list must be defined afresh before each run.
constexpr int MAX_STRINGS = 64;
static const char *strings[MAX_STRINGS];
static int string_count = 0;

// The list keeps the caller's pointers: Enter hands back the very string defined.
int wsseldef(const char *str)
{
    if (!_wrec) return _werrno = KIT_NO_WINDOW;
    if (!str || string_count >= MAX_STRINGS) return _werrno = KIT_NO_MEMORY;
    strings[string_count++] = str;
    return _werrno = KIT_OK;
}

const char *wsselget(int battr)
{
    if (!_wrec) { string_count = 0; _werrno = KIT_NO_WINDOW; return nullptr; }
    if (string_count == 0) { _werrno = KIT_NO_STRINGS; return nullptr; }
    _wrec_t *w = _wrec;
    KitInside in = kit_inside(w);
    unsigned char keep_attr = w->attr;
    // The field is as wide as the longest string, so a shorter one blanks what a longer one left:
    // "Yes" after "Maybe" is drawn with two spaces behind it.
    int width = 0;
    for (int i = 0; i < string_count; i++) {
        int len = (int)strlen(strings[i]);
        if (len > width) width = len;
    }
    int row = w->row, col = w->column;
    // Clips at the inside's right edge: column 70, width 20 and last column 78 give 78 - 70 + 1 =
    // 9 cells.
    if (col + width - 1 > in.c1) width = in.c1 - col + 1;

    const char *result = nullptr;
    int code = KIT_OK;
    int cur = 0;
    kit_idle_restart();
    for (;;) {
        const char *s = strings[cur];
        int len = (int)strlen(s);
        for (int i = 0; i < width; i++)
            kit_put(row, col + i, i < len ? (unsigned char)s[i] : ' ', (unsigned char)battr);
        hw_cursor.row = row;
        hw_cursor.col = col;
        uint16_t k = kit_readkey(nullptr, true);
        int ch = k & 0xFF, scan = k >> 8;
        if (ch == CH_ENTER) { result = s; break; }
        if (ch == CH_ESC) {
            // Escape ends the list with a null result only while _wesc is set; otherwise the same
            // string is drawn again.
            if (_wesc) { code = KIT_ESCAPE; break; }
            continue;
        }
        if (ch == CH_TAB) cur = (cur + 1) % string_count;
        else if (ch == 0) {
            if (scan == SCAN_UP || scan == SCAN_LEFT || scan == SCAN_TAB)
                cur = (cur + string_count - 1) % string_count;
            else if (scan == SCAN_DOWN || scan == SCAN_RIGHT)
                cur = (cur + 1) % string_count;
        }
    }
    string_count = 0;
    w->attr = keep_attr;
    _werrno = code;
    return result;
}
