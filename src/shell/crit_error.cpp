// The critical-error dialog: a disk error offers retry or cancel to the file call that
// met it (platform/dos/dosfile.cpp calls it through crit_hook).
#include "shell/shell.h"

#include "platform/kit/kit.h"
#include "ui/attrs.h"

static const char *const disk_messages[13] = {
    "Disk is write protected",                  // 0
    "Error Reading or Writing to Disk",         // 1
    "Error - Disk Drive Not Ready",             // 2
    "Error - Invalid Disk Command",             // 3
    "Error - Invalid Data on Disk",             // 4
    "Error Reading or Writing to Disk",         // 5
    "Error - Disk Drive Seek Error",            // 6
    "Error - Unknown Media Type",               // 7
    "Error - Sector Not Found",                 // 8
    "Error Reading or Writing to Disk",         // 9
    "Error Writing to Disk",                    // 10
    "Error Reading Data from Disk",             // 11
    "Error - General Disk Read/Write Failure",  // 12
};

const char *crit_message(int code)
{
    return code >= 0 && code <= 12 ? disk_messages[code] : "Error Reading or Writing to Disk";
}

int crit_error(int error_code, int dev_error)
{
    // Another device than a disk: no window. DOS could be told to ignore such an error,
    // but that would pass a failed call off as done, so it always fails here.
    if (dev_error & 0x8000)
        return 0;

    wopen(7, 21, 14, 59, 0, ATTR_ERROR, ATTR_ERROR);
    wcenters(1, ATTR_ERROR, crit_message(error_code & 0xFF));
    wcenters(3, ATTR_ERROR, "Hit any key to retry,");
    wcenters(4, ATTR_ERROR, "or Escape to cancel operation");
    kbflush();                                  // the keyboard only, not the mouse
    uint16_t key = getkey();
    wclose();
    return (key & 0xFF) == CH_ESC ? 0 : 1;
}
