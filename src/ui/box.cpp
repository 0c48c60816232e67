// The program's message box: open, centre the lines, wait, close.
#include "ui/box.h"

#include "platform/kit/kit.h"
#include "ui/mschar.h"

unsigned char msg_box(int srow, int scol, int erow, int ecol, int attr, bool bell,
                      std::initializer_list<BoxLine> lines)
{
    if (bell)
        dispch(7);
    wopen(srow, scol, erow, ecol, 0, attr, attr);
    for (const BoxLine &l : lines)
        if (l.text)
            wcenters(l.row, attr, l.text);
    unsigned char c = mschar();
    wclose();
    return c;
}
