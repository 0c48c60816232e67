// kit_int.h - what the kit's own files share with one another (not for the program).
#pragma once
#include "platform/kit/kit.h"
#include "platform/term/term.h"

// The cells a window's text may use, absolute and inclusive.
struct KitInside { int r0, c0, r1, c1; };
KitInside kit_inside(const _wrec_t *w);

// Writes one cell; cells off the screen are ignored.
void kit_put(int row, int col, unsigned char ch, unsigned char attr);

// Moves the hardware cursor to the active window's cursor.
void kit_sync_cursor(void);

// Draws a window's border (its current type) in its border attribute, with its title.
void kit_draw_border(_wrec_t *w);

// Where a left-button release that stood for Enter happened (absolute cell).
struct KitClick { bool valid; int row, col; };

// Wheel steps kept while nobody takes them: a fast spin moves this far at most.
constexpr int KIT_WHEEL_MAX = 8;

// The key read of menus, fields, lists and waitkey: keyboard first, then the mouse
// rules (left release Enter, right release Escape, pointer zones as arrows), with the
// idle hook run while nothing is waiting. `click` may be null. With `wheel` a wheel step
// up is Up and a step down Down (menus and lists); without, the wheel is ignored.
uint16_t kit_readkey(KitClick *click, bool wheel);

// The next wait for a key runs the idle hook at once: every menu, field and list starts
// with a fresh run of it, whatever its pace.
void kit_idle_restart(void);

// Takes one console event into the key buffer or the mouse state; false on none.
bool kit_pump(int timeout_ms);

// Mouse state kept from the console's reports (mouse.cpp).
void mouse_report(const ConEvent *ev);
void mouse_forget_releases(void);
bool mouse_take_release(int button, int *x, int *y);
bool mouse_take_motion(int *x, int *y);
void mouse_reset_state(void);

// Forgets every open window without touching the screen (test set-up).
void kit_reset_windows(void);
// Empties the key buffer and forgets the mouse state (test set-up).
void kit_reset_input(void);
