// Erasing the meter's data memory, after two confirmations.
#include "link/link.h"

#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/mschar.h"

static bool confirm(const char *line2, const char *line3)
{
    wcclear(_wrec->wattr);
    wcenters(2, ATTR_DIALOG, line2);
    wcenters(3, ATTR_DIALOG, line3);
    wcenters(5, ATTR_DIALOG, "Press any key to continue");
    wcenters(6, ATTR_DIALOG, "or Escape to cancel");
    return mschar() != 0;
}

void clear_memory(void)
{
    wopen(8, 23, 18, 57, 0, ATTR_DIALOG, ATTR_DIALOG);
    if (confirm("You are about to erase the", "METER data memory") &&
        confirm("Are you SURE you want to clear", "the Meter data memory ?")) {
        wcclear(_wrec->wattr);
        wcenters(3, ATTR_DIALOG, "Erasing METER Data Memory");
        wcenters(5, ATTR_DIALOG, "Please wait");
        // A failed erase has shown its retry box; the leaving warning stays due.
        if (xmit_str("DMZ") == XMIT_OK) {
            wcenters(5, ATTR_DIALOG, "Data Memory has been erased");
            delay(3000);
            clear_flag = 0;
        }
    }
    wclose();
}
