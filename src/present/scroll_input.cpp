// The scrolling view's wait for input: a key, or the mouse. The left button on the
// header area or the top frame stands for Up and on the bottom frame for Down, for as
// long as it is held; on a list row it moves the marker there at once. The right button
// stands for Escape; a wheel step up for Up, down for Down.
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "present/scroll_view.h"

// A button held on the header or the bottom frame scrolls a line this often. The wait
// blocks in between, instead of scrolling as fast as the loop can go: a steady pace
// the eye can follow, and no spinning processor.
constexpr int HOLD_REPEAT_MS = 50;

// Window row 23 is the bottom frame (the pointer goes no lower than pixel 192).
constexpr int FRAME_BOTTOM = 23;

void scroll_wait(ScrollView *v)
{
    v->kb_char = v->kb_char2 = 0;
    bool paced = false;                      // this wait has already waited a repeat
    while (v->kb_char == 0 && v->kb_char2 == 0) {
        if (kbready()) {
            uint16_t k = getkey();
            v->kb_char = (unsigned char)(k & 0xFF);
            if (v->kb_char == 0)
                v->kb_char2 = (unsigned char)(k >> 8);
            v->mouse_scroll = false;
            continue;
        }
        if (_mouse) {
            int step = mswheel();            // the wheel goes as Up and Down do
            if (step) {
                v->kb_char2 = step < 0 ? 72 : 80;
                v->mouse_scroll = false;
                continue;
            }
            int bstat, count, x, y;
            msbpress(0, &bstat, &count, &x, &y);
            if (bstat == 1) {
                // Where the last press happened, in window cells of 8 x 8 pixels.
                int row = y / 8 - 1, col = x / 8 - 3;
                if (row < LIST_TOP || row == FRAME_BOTTOM) {
                    if (v->mouse_scroll && count == 0 && !paced) {
                        kbwait(HOLD_REPEAT_MS);
                        paced = true;
                        continue;
                    }
                    v->kb_char2 = row < LIST_TOP ? SCAN_UP : SCAN_DOWN;
                    v->mouse_scroll = true;
                    continue;
                }
                if (row <= LIST_BOTTOM)
                    move_to(v, row, col);    // the bounds keep col within the NOTES
            } else if (bstat == 2) {
                delay(500);
                v->kb_char = CH_ESC;
                continue;
            }
        }
        v->mouse_scroll = false;
        kbwait(-1);
    }
}
