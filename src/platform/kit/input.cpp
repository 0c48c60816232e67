// Masked input fields: defined one by one, then edited together by winpread.
#include "platform/kit/kit_int.h"

#include <cctype>
#include <cstring>

constexpr int MAX_FIELDS = 12;
constexpr int MAX_CELLS = 80;

struct FieldCell {
    char kind;                    // mask letter, '<' or '[' for a set, 0 for a literal
    char lit;                     // literal: the character shown
    const char *set;              // set: its characters (inside the field's mask copy)
    int setlen;
};

struct Field {
    int row, col;                 // absolute position of the first cell
    char *buffer;
    char mask[MAX_CELLS * 2 + 1];
    FieldCell cells[MAX_CELLS];
    int ncells;
    int input[MAX_CELLS];         // cell index of each input position
    int ninput;
    char value[MAX_CELLS + 1];    // the text being edited, one character per position
    int fconv;
    unsigned char fattr;
    int (*validate)(char *);
};

static Field fields[MAX_FIELDS];
static int field_count = 0;

// Splits a mask into cells. Returns false when it does not fit.
static bool parse_mask(Field &f)
{
    f.ncells = f.ninput = 0;
    for (const char *p = f.mask; *p; p++) {
        if (*p == ' ') continue;                       // blanks in the mask are ignored
        if (f.ncells >= MAX_CELLS) return false;
        FieldCell &c = f.cells[f.ncells];
        c = {};
        if (*p == '\'' || *p == '"') {
            char q = *p++;
            for (; *p && *p != q; p++) {
                if (f.ncells >= MAX_CELLS) return false;
                f.cells[f.ncells++] = { 0, *p, nullptr, 0 };
            }
            if (!*p) break;
            continue;
        }
        if (*p == '<' || *p == '[') {
            char close = *p == '<' ? '>' : ']';
            const char *end = strchr(p + 1, close);
            if (!end) return false;
            c = { *p, 0, p + 1, (int)(end - p - 1) };
            p = end;
        } else if (strchr("%#9*?ALMUPXDTY", *p)) {
            c.kind = *p;
        } else {
            c = { 0, *p, nullptr, 0 };                 // any other mask character is shown
        }
        if (c.kind) f.input[f.ninput++] = f.ncells;
        f.ncells++;
    }
    return true;
}

int winpdef(int wrow, int wcol, char *buffer, const char *picture, int fconv, int fattr,
            int updateflag, int (*validate)(char *))
{
    if (!_wrec) return _werrno = KIT_NO_WINDOW;
    if (field_count >= MAX_FIELDS) return _werrno = KIT_NO_MEMORY;
    KitInside in = kit_inside(_wrec);
    Field &f = fields[field_count];
    if (strlen(picture) >= sizeof f.mask) return _werrno = KIT_TOO_LONG;
    strcpy(f.mask, picture);
    if (!parse_mask(f)) return _werrno = KIT_TOO_LONG;
    if (f.ninput == 0) return _werrno = KIT_BAD_MASK;
    if (wrow < 0 || wcol < 0 || in.r0 + wrow > in.r1 || in.c0 + wcol + f.ncells - 1 > in.c1)
        return _werrno = KIT_OUTSIDE;
    if (updateflag && (int)strlen(buffer) != f.ninput) return _werrno = KIT_BAD_LENGTH;
    f.row = in.r0 + wrow;
    f.col = in.c0 + wcol;
    f.buffer = buffer;
    f.fconv = toupper(fconv);
    f.fattr = (unsigned char)fattr;
    f.validate = validate;
    if (updateflag) memcpy(f.value, buffer, (size_t)f.ninput);
    else memset(f.value, ' ', (size_t)f.ninput);
    f.value[f.ninput] = 0;
    field_count++;
    return _werrno = KIT_OK;
}

static void draw_field(const Field &f)
{
    int pos = 0;
    for (int i = 0; i < f.ncells; i++) {
        const FieldCell &c = f.cells[i];
        unsigned char ch = c.kind ? (unsigned char)f.value[pos++] : (unsigned char)c.lit;
        kit_put(f.row, f.col + i, ch, f.fattr);
    }
}

static int convert(int ch, int conv, const Field &f, int pos)
{
    if (!isalpha(ch)) return ch;
    if (conv == 'U') return toupper(ch);
    if (conv == 'L') return tolower(ch);
    if (conv == 'M') {
        bool word_start = pos == 0 || f.value[pos - 1] == ' ';
        return word_start ? toupper(ch) : tolower(ch);
    }
    return ch;
}

// A printable character of the terminal's that text may hold: ASCII, or a code page
// 437 character above it (accented letters, as typed in UTF-8 and mapped by the
// terminal). 0xFF, the no-break space, is left out: it would look like a blank that is
// none.
static bool printable(int ch)
{
    return (ch >= 0x20 && ch <= 0x7E) || (ch >= 0x80 && ch <= 0xFE);
}

// The character stored at an input position for a typed one, or -1 when refused.
static int accept(const Field &f, int pos, int ch)
{
    if (ch == ' ') return ' ';                         // a blank goes everywhere
    const FieldCell &c = f.cells[f.input[pos]];
    int conv = (c.kind == 'L' || c.kind == 'M' || c.kind == 'U') ? c.kind : f.fconv;
    ch = convert(ch, conv, f, pos);
    bool ok;
    switch (c.kind) {
    case '%': case '#': ok = isdigit(ch); break;
    case '9': ok = isdigit(ch) || ch == '+' || ch == '-' || ch == '.'; break;
    case '*': ok = printable(ch); break;
    case '?': ok = ch >= 0x20; break;
    case 'A': case 'L': case 'M': case 'U': ok = isalpha(ch); break;
    case 'P': case 'X': ok = isalnum(ch); break;
    case 'D': ok = isdigit(ch) || ch == '-' || ch == '/'; break;
    case 'T': ok = isdigit(ch) || ch == '(' || ch == ')' || ch == '-'; break;
    case 'Y': ok = ch == 'Y' || ch == 'N' || ch == 'y' || ch == 'n'; break;
    case '<': ok = memchr(c.set, ch, (size_t)c.setlen) != nullptr; break;
    // Sets name file positions: ASCII only, so that a name stays one every program
    // can read (a code page 437 byte in it would be no UTF-8).
    case '[': ok = ch >= 0x20 && ch <= 0x7E && memchr(c.set, ch, (size_t)c.setlen) == nullptr;
        break;
    default: ok = false;
    }
    return ok ? ch : -1;
}

static void place_cursor(const Field &f, int pos)
{
    hw_cursor.row = f.row;
    hw_cursor.col = f.col + f.input[pos];
}

// Start of the next word after pos, or of the word before it.
static int word_right(const Field &f, int pos)
{
    int n = f.ninput;
    while (pos < n - 1 && f.value[pos] != ' ') pos++;
    while (pos < n - 1 && f.value[pos] == ' ') pos++;
    return pos;
}

static int word_left(const Field &f, int pos)
{
    while (pos > 0 && f.value[pos - 1] == ' ') pos--;
    while (pos > 0 && f.value[pos - 1] != ' ') pos--;
    return pos;
}

static int end_of_text(const Field &f)
{
    int e = f.ninput;
    while (e > 0 && f.value[e - 1] == ' ') e--;
    return e < f.ninput ? e : f.ninput - 1;
}

static int finish(int code)
{
    field_count = 0;
    return _werrno = code;
}

int winpread(void)
{
    if (!_wrec) return finish(KIT_NO_WINDOW);
    if (field_count == 0) return finish(KIT_NO_FIELD);
    kit_idle_restart();
    for (int i = 0; i < field_count; i++) draw_field(fields[i]);

    int fi = 0, pos = 0;
    for (;;) {
        Field &f = fields[fi];
        place_cursor(f, pos);
        uint16_t k = kit_readkey(nullptr, false);
        int ch = k & 0xFF, scan = k >> 8;
        int n = f.ninput;
        int go = 0;                                    // +1 next field, -1 previous
        bool accept_all = false;

        if (ch == CH_ESC) {
            if (_wesc) return finish(KIT_ESCAPE);               // buffers untouched
            continue;
        }
        if (ch == CH_CENTER && scan == SCAN_ENTER) accept_all = true;        // Ctrl-Enter
        else if (ch == CH_ENTER) {
            if (fi == field_count - 1) accept_all = true;
            else go = 1;
        } else if (ch == CH_TAB) go = 1;
        else if (ch == CH_BKSP) {
            if (pos > 0) {
                pos--;
                memmove(f.value + pos, f.value + pos + 1, (size_t)(n - pos - 1));
                f.value[n - 1] = ' ';
            }
        } else if (ch == 0) {
            switch (scan) {
            case SCAN_TAB: go = -1; break;                 // Shift-Tab
            case SCAN_UP: go = -1; break;                 // Up
            case SCAN_DOWN: go = 1; break;                  // Down
            case SCAN_LEFT: if (pos > 0) pos--; break;
            case SCAN_RIGHT: if (pos < n - 1) pos++; break;
            case SCAN_HOME: pos = 0; break;
            case SCAN_END: pos = end_of_text(f); break;
            case SCAN_CLEFT: pos = word_left(f, pos); break;    // Ctrl-Left
            case SCAN_CRIGHT: pos = word_right(f, pos); break;   // Ctrl-Right
            case SCAN_DEL:                                 // Delete
                memmove(f.value + pos, f.value + pos + 1, (size_t)(n - pos - 1));
                f.value[n - 1] = ' ';
                break;
            case SCAN_INS:                                 // Insert: open a blank here
                memmove(f.value + pos + 1, f.value + pos, (size_t)(n - pos - 1));
                f.value[pos] = ' ';
                break;
            }
        } else {
            int c = accept(f, pos, ch);
            if (c >= 0) {
                f.value[pos] = (char)c;
                if (pos < n - 1) pos++;
            }
        }

        if (accept_all) {
            int bad = -1;
            for (int i = 0; i < field_count && bad < 0; i++) {
                if (!fields[i].validate) continue;
                char tmp[MAX_CELLS + 1];
                memcpy(tmp, fields[i].value, sizeof tmp);
                if (fields[i].validate(tmp) != 0) bad = i;
            }
            if (bad >= 0) {                            // a refused value is edited again
                fi = bad;
                pos = 0;
                continue;
            }
            for (int i = 0; i < field_count; i++) {
                memcpy(fields[i].buffer, fields[i].value, (size_t)fields[i].ninput);
                fields[i].buffer[fields[i].ninput] = 0;
            }
            return finish(KIT_OK);
        }
        draw_field(f);
        if (go) {
            fi = (fi + go + field_count) % field_count;
            pos = 0;
        }
    }
}
