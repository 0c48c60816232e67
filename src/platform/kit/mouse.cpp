// The mouse as the kit sees it: the console's reports (pointer in pixels, buttons held)
// turned into the driver's state, press and release counts, pointer bounds.
//
// A terminal reports clicks, not movement: a press and its release can arrive in one
// read, before anyone looks. So msstatus also reports a button pressed since the last
// look even when it has been let go again, and every press and release is counted.
#include "platform/kit/kit_int.h"

struct ButtonLog {
    int presses, releases;        // since the last msbpress of this button
    int px, py;                   // where the last press happened
    bool released;                // released since the kit's last key read
    int rx, ry;                   // where that release happened
};

static int held = 0;              // bit 0 left, bit 1 right
static int latched = 0;           // pressed since the state was last told
static int ptr_x = 320, ptr_y = 96;
static bool moved = false;        // a report moved the pointer without a button change
// The pointer's limits in pixels, 8 a cell: at first the whole screen.
constexpr int SCR_MAX_X = SCR_COLS * 8 - 1, SCR_MAX_Y = SCR_ROWS * 8 - 1;   // 639, 199
static int min_x = 0, max_x = SCR_MAX_X, min_y = 0, max_y = SCR_MAX_Y;
static ButtonLog logs[2];
static int wheel_steps = 0;       // wheel steps not yet taken: negative up, positive down

static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void mouse_reset_state(void)
{
    held = latched = 0;
    ptr_x = 320; ptr_y = 96;
    moved = false;
    min_x = 0; max_x = SCR_MAX_X; min_y = 0; max_y = SCR_MAX_Y;
    logs[0] = logs[1] = {};
    wheel_steps = 0;
}

void mouse_report(const ConEvent *ev)
{
    if (ev->wheel) {              // neither a button change nor a move
        if (wheel_steps > -KIT_WHEEL_MAX && wheel_steps < KIT_WHEEL_MAX)
            wheel_steps += ev->wheel < 0 ? -1 : 1;
        return;
    }
    int now = ev->buttons & 3;
    int x = clampi(ev->x, min_x, max_x), y = clampi(ev->y, min_y, max_y);
    if (now == held) moved = true;
    for (int b = 0; b < 2; b++) {
        int bit = 1 << b;
        if ((now & bit) && !(held & bit)) {
            logs[b].presses++;
            logs[b].px = x; logs[b].py = y;
            latched |= bit;
        } else if (!(now & bit) && (held & bit)) {
            logs[b].releases++;
            logs[b].released = true;
            logs[b].rx = x; logs[b].ry = y;
        }
    }
    held = now;
    ptr_x = x; ptr_y = y;
}

void mouse_forget_releases(void)
{
    logs[0].released = logs[1].released = false;
    moved = false;
}

int mswheel(void)
{
    kbready();                    // take in reports already sent
    if (wheel_steps == 0) return 0;
    int step = wheel_steps < 0 ? -1 : 1;
    wheel_steps -= step;
    return step;
}

bool mouse_take_release(int button, int *x, int *y)
{
    if (!logs[button].released) return false;
    logs[button].released = false;
    *x = logs[button].rx;
    *y = logs[button].ry;
    return true;
}

bool mouse_take_motion(int *x, int *y)
{
    if (!moved) return false;
    moved = false;
    *x = ptr_x;
    *y = ptr_y;
    return true;
}

int msinit(void)
{
    mouse_reset_state();
    _mouse = console->has_mouse ? 1 : 0;
    return _mouse;
}

// The terminal reports cell positions directly; there are no mickeys to scale.
void msspeed(int, int) {}

void msstatus(int *bstat, int *x, int *y)
{
    kbready();                    // take in reports already sent
    if (bstat) *bstat = held | latched;
    latched = 0;
    if (x) *x = ptr_x;
    if (y) *y = ptr_y;
}

void msbpress(int button, int *bstat, int *count, int *x, int *y)
{
    kbready();
    int b = button == 1 ? 1 : 0;
    if (bstat) *bstat = held | latched;
    latched = 0;                  // the state is told once, whichever button is asked for
    if (count) *count = logs[b].presses;
    if (x) *x = logs[b].px;
    if (y) *y = logs[b].py;
    logs[b].presses = 0;
}

void msgotoxy(int x, int y)
{
    ptr_x = clampi(x, min_x, max_x);
    ptr_y = clampi(y, min_y, max_y);
}

void mshbounds(int minx, int maxx)
{
    min_x = minx; max_x = maxx;
    ptr_x = clampi(ptr_x, min_x, max_x);
}

void msvbounds(int miny, int maxy)
{
    min_y = miny; max_y = maxy;
    ptr_y = clampi(ptr_y, min_y, max_y);
}

// The terminal draws its own pointer; shape and visibility are its business.
void mscursor(int, int, int) {}
void mshidecur(void) {}
void msshowcur(void) {}
