// The strip-code editor: codes 1 to 16, sent to the meter as one hexadecimal digit.
#include "settings/settings.h"
#include "settings/settings_local.h"

#include "link/link.h"
#include "platform/kit/kit.h"
#include "ui/attrs.h"

#include <cstdio>
#include <cstdlib>

void strip_edit(void)
{
    static char codes[16][3];
    def_numbers(codes, 1, 16, false);
    say(MSG_ROW, "Use cursor arrow keys to select new value");
    say(HINT_ROW, "Press Enter to accept or Escape to abort");
    wgotoxy(2, 16);                      // under the value
    const char *sel_str = wsselget(ATTR_BAR);
    wprints(2, 16, ATTR_BLANK_BLUE, "  ");
    blank_row(MSG_ROW);
    blank_row(HINT_ROW);
    if (!sel_str) return;

    say(MSG_ROW, "Updating value - Please wait");
    // The meter counts codes from 0: codes 1-10 go as '0'-'9', 11-16 as 'a'-'f'.
    int code_int = atoi(sel_str) - 1;
    char conv_str[6];
    snprintf(conv_str, sizeof conv_str, "%x", (unsigned)code_int);
    const char *v = param_select('S', (unsigned char)conv_str[0]);
    wprints(1, 16, ATTR_FIELD, v + 4);   // reply positions 9-10
    blank_row(MSG_ROW);
}
