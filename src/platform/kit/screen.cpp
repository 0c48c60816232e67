// The kit's globals and the screen-wide calls.
#include "platform/kit/kit_int.h"

#include <cstring>

_wrec_t *_wrec = nullptr;
int _vbios = 0;
int _wesc = 0;
int _mouse = 0;
int _werrno = KIT_OK;
void (*_kbloop)(void) = nullptr;

void kit_put(int row, int col, unsigned char ch, unsigned char attr)
{
    if (row < 0 || row >= SCR_ROWS || col < 0 || col >= SCR_COLS) return;
    vram[row][col].ch = ch;
    vram[row][col].attr = attr;
}

KitInside kit_inside(const _wrec_t *w)
{
    int b = w->border ? 1 : 0;
    return { w->srow + b, w->scol + b, w->erow - b, w->ecol - b };
}

void kit_sync_cursor(void)
{
    if (!_wrec) return;
    hw_cursor.row = _wrec->row;
    hw_cursor.col = _wrec->column;
}

// The screen is always the 80 x 25 colour text page held in vram.
void videoinit(void) {}

void setcursz(int sline, int eline)
{
    hw_cursor.start = sline;
    hw_cursor.end = eline;
}

void readcur(int *row, int *col)
{
    if (row) *row = hw_cursor.row;
    if (col) *col = hw_cursor.col;
}

void gotoxy_(int row, int col)
{
    hw_cursor.row = row;
    hw_cursor.col = col;
}

// Screen copies come from a few fixed buffers: the program holds at most one at a
// time (the plot), so four leave room and never touch the heap.
constexpr int SSAVE_BYTES = SCR_ROWS * SCR_COLS * 2 + 1;   // 4001: the cells and a zero
constexpr int SSAVE_SLOTS = 4;
static unsigned char ssave_buf[SSAVE_SLOTS][SSAVE_BYTES];
static bool ssave_used[SSAVE_SLOTS];

unsigned char *ssave(void)
{
    for (int s = 0; s < SSAVE_SLOTS; s++) {
        if (ssave_used[s]) continue;
        ssave_used[s] = true;
        unsigned char *p = ssave_buf[s];
        for (int r = 0; r < SCR_ROWS; r++)
            for (int c = 0; c < SCR_COLS; c++) {
                *p++ = vram[r][c].ch;
                *p++ = vram[r][c].attr;
            }
        *p = 0;
        return ssave_buf[s];
    }
    _werrno = KIT_NO_MEMORY;
    return nullptr;
}

void srestore(unsigned char *buf)
{
    for (int s = 0; s < SSAVE_SLOTS; s++) {
        if (buf != ssave_buf[s] || !ssave_used[s]) continue;
        const unsigned char *p = buf;
        for (int r = 0; r < SCR_ROWS; r++)
            for (int c = 0; c < SCR_COLS; c++) {
                vram[r][c].ch = *p++;
                vram[r][c].attr = *p++;
            }
        ssave_used[s] = false;
        return;
    }
    // Not one of ours (or given back twice): leave the screen alone.
}

// The program sends only BEL through the DOS character output.
void dispch(int ch)
{
    if (ch == 7) console->bell();
}

int strchg(char *str, int oldch, int newch)
{
    int n = 0;
    for (; *str; str++)
        if ((unsigned char)*str == (unsigned char)oldch) {
            *str = (char)newch;
            n++;
        }
    return n;
}

void strror(char *str, int count)
{
    int len = (int)strlen(str);
    if (len < 2 || count <= 0) return;
    count %= len;
    for (int i = 0; i < count; i++) {
        char last = str[len - 1];
        memmove(str + 1, str, (size_t)len - 1);
        str[0] = last;
    }
}

void wshow(void)
{
    console->flush();
}
