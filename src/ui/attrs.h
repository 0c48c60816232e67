// attrs.h - the IBM text attributes of the screens, named by role.
#pragma once

enum : unsigned char {
    ATTR_FIELD       = 0x0F,  // bright white on black: input fields, values
    ATTR_BLANK_BLUE  = 0x10,  // black on blue: blanking a line on blue screens
    ATTR_HOT         = 0x1E,  // yellow on blue: hot letter in blue menus
    ATTR_SCREEN      = 0x1F,  // bright white on blue: full screens, blue menus
    ATTR_ERROR       = 0x4F,  // bright white on red: errors, warnings, retry boxes
    ATTR_BLANK_DLG   = 0x50,  // black on magenta: blanking a line in dialogs
    ATTR_DIALOG      = 0x5F,  // bright white on magenta: operation dialogs
    ATTR_BLANK_BROWN = 0x60,  // black on brown: blanking a line on brown windows
    ATTR_HOT_BROWN   = 0x6B,  // light cyan on brown: hot letter in brown menus
    ATTR_BROWN       = 0x6F,  // bright white on brown: connection window, pick lists
    ATTR_BAR         = 0x70,  // black on grey: selection bars
    ATTR_MARKER      = 0x9F,  // blinking bright white on blue: scroll markers
};
