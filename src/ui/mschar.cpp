// mschar: the program's own wait for one key or mouse click.
#include "ui/mschar.h"
#include "platform/kit/kit.h"
#include "platform/clock/clock.h"

unsigned char mschar(void)
{
    // Keys typed before the call do not count.
    kbflush();
    if (_mouse) {
        int b, x, y;
        msstatus(&b, &x, &y);     // and neither do clicks made before it
    }

    unsigned char ch = 0;
    while (ch == 0) {
        if (_mouse) {
            int b, x, y;
            msstatus(&b, &x, &y);
            if (b == 1) ch = CH_ENTER;      // left alone
            else if (b == 2) ch = CH_ESC;   // right alone; both together count as nothing
        }
        if (kbready()) {                    // a key wins over a held button
            uint16_t k = getkey();
            ch = (unsigned char)(k & 0xFF);
            if (ch == 0) ch = (unsigned char)(k >> 8);   // extended key: its scan code
        }
        if (ch == 0) kbwait(-1);
    }
    delay(500);
    return ch == CH_ESC ? 0 : ch;
}
