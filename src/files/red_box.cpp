// The red box that the file dialogs show for errors, questions and warnings.
#include "files/files_local.h"

#include "platform/kit.h"
#include "ui/attrs.h"
#include "ui/mschar.h"

unsigned char red_box(int srow, int scol, int erow, int ecol,
                      std::initializer_list<BoxLine> lines)
{
    wopen(srow, scol, erow, ecol, 0, ATTR_ERROR, ATTR_ERROR);
    for (const BoxLine &l : lines)
        wcenters(l.row, ATTR_ERROR, l.text);
    unsigned char c = mschar();
    wclose();
    return c;
}
