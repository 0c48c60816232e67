// kit.h - the text-window kit.
//
// Every screen is drawn into `vram`, an 80 x 25 array of cells (a code page 437
// character and an IBM attribute byte): the program's video memory. Windows are
// opened and closed in stack order; each saves the cells under it and puts them back
// when it closes. All window operations act on the active (most recently opened)
// window and take rows and columns relative to the first cell inside its border.
// Operations return the kit's result code (KIT_OK ..., also left in _werrno) unless said
// otherwise.
//
// Keys are BIOS codes: scan code in the high byte, character in the low byte (0 for
// extended keys), named in platform/term/keycodes.h (KB_UP, SCAN_UP, CH_ESC ...). The kit reads them, and mouse reports, from the console (platform/term/term.h);
// it flushes vram to the console before every wait for input.
#pragma once
#include <cstdint>

#include "platform/term/term.h"     // Cell, vram, hw_cursor: the cells the kit draws in

// The kit's result codes: what an operation returns and leaves in _werrno.
enum : int {
    KIT_OK = 0,
    KIT_NO_MEMORY = 1,              // no room for another window, item, field or string
    KIT_NO_WINDOW = 3,              // no window is open
    KIT_OUTSIDE = 4,                // the position lies outside the window
    KIT_ESCAPE = 5,                 // the user pressed Escape
    KIT_BAD_MASK = 6,               // the field's mask has no input position
    KIT_NO_FIELD = 7,               // no input field defined
    KIT_TOO_LONG = 8,               // the text does not fit
    KIT_NO_ITEM = 9,                // no menu item defined
    KIT_BAD_BORDER = 10,            // no such border type
    KIT_BAD_TITLE_POS = 11,         // no such title position
    KIT_NO_BORDER = 12,             // the window has no border
    KIT_NO_STRINGS = 13,            // no selection string defined
    KIT_BAD_LENGTH = 14,            // the buffer's length differs from the field's
};

// One open window. The program reads only wattr.
struct _wrec_t {
    _wrec_t *prev, *next;
    Cell *wbuf;                              // cells saved under the window
    int whandle;
    unsigned char srow, scol, erow, ecol;    // absolute, border included
    unsigned char btype;
    unsigned char wattr, battr, border;      // border: 1 when one is drawn
    unsigned char row, column;               // cursor, absolute
    unsigned char attr;                      // text attribute for wprintf
    const char *title;
    unsigned char tpos, tattr;
    unsigned char slrow, slcol, elrow, elcol; // scroll region, absolute
};
extern _wrec_t *_wrec;        // the active window, or nullptr

extern int _vbios;            // 0: write straight into video memory
extern int _wesc;             // non-zero: Escape ends menus, input fields, selection lists
extern int _mouse;            // set by msinit when a mouse is present
extern int _werrno;           // error code of the last operation
extern void (*_kbloop)(void); // idle hook, called again and again while waiting for a key
extern int _kbloop_ms;        // how often the idle hook runs while nothing comes, at a
                              // steady pace (KBLOOP_MS unless a screen wants another)
constexpr int KBLOOP_MS = 250;

void videoinit(void);

int  wopen(int srow, int scol, int erow, int ecol, int btype, int battr, int wattr);
int  wclose(void);
int  wcclear(int attr);
int  wcenters(int wrow, int attr, const char *str);
int  wtitle(const char *str, int tpos, int tattr);
int  wmessage(const char *str, int edge, int offs, int attr);
int  wgotoxy(int wrow, int wcol);
int  wtextattr(int attr);
int  wprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int  wprints(int wrow, int wcol, int attr, const char *str);
int  wprintc(int wrow, int wcol, int attr, int ch);
int  wclreos(void);
int  wborder(int btype);
int  wsbounds(int srow, int scol, int erow, int ecol);
int  wscroll(int count, int direction);   // direction 1 up, 0 down

// Menus. Item values are ints: a letter is stored in upper case and also matches its
// lower case when typed; values above 255 match no key (selectable by bar or mouse only).
// wmenuget returns the chosen value, or 0 for Escape / right button / no items.
int  wmenudef(int wrow, int wcol, int attr, const char *str, int htchar, int htattr,
              const char *desc);
int  wmenuget(int battr, int taginit, int mode);

// Masked input fields. fconv: 'U', 'L', 'M' or 0. updateflag 1: buffer holds the value.
// winpread: KIT_OK accepted, KIT_ESCAPE, KIT_NO_FIELD.
int  winpdef(int wrow, int wcol, char *buffer, const char *picture, int fconv, int fattr,
             int updateflag, int (*validate)(char *));
int  winpread(void);

// Selection lists: wsselget returns the very string passed to wsseldef, or nullptr.
int  wsseldef(const char *str);
const char *wsselget(int battr);

void setcursz(int sline, int eline);
void readcur(int *row, int *col);
void gotoxy_(int row, int col);
unsigned char *ssave(void);               // 4001-byte copy of the screen, or nullptr
void srestore(unsigned char *buf);        // puts it back and frees it
int  waitkey(void);                       // flush, wait one key, flush; its character
// Shows vram on the console now: what was drawn before a wait that is not for a key
// (the meter, the printer, a pause) is seen while it lasts.
void wshow(void);
void dispch(int ch);                      // 7 rings the bell
int  strchg(char *str, int oldch, int newch);
void strror(char *str, int count);

// Keyboard (BIOS codes). kbready never blocks; getkey blocks in the console's poll.
int      kbready(void);
uint16_t getkey(void);
// Throws away every key typed so far, an Escape the terminal has not yet settled too;
// mouse reports still move the pointer and buttons.
void     kbflush(void);
// Blocks until a key or a mouse report is waiting, or timeout_ms passes (-1: no limit).
void     kbwait(int timeout_ms);
// Puts a key at the end of the keyboard buffer, as typed (the BIOS store-keystroke
// service); dropped with a bell when the buffer is full.
void     kbput(uint16_t key);

// Mouse, in pixels at 8 per cell (x = column * 8, y = row * 8).
int  msinit(void);
void msspeed(int hor, int ver);
void msstatus(int *bstat, int *x, int *y);
void msbpress(int button, int *bstat, int *count, int *x, int *y);
void msgotoxy(int x, int y);
void mshbounds(int minx, int maxx);
void msvbounds(int miny, int maxy);
void mscursor(int type, int smask, int cmask);
void mshidecur(void);
void msshowcur(void);
// The wheel, one step at a time: -1 a step up, +1 a step down, 0 none waiting. Steps
// wait in arrival order (8 at most); the key reads of fields and waitkey drop them.
int  mswheel(void);
