// The settings screen's message rows: prompts written centred, and blanked again.
#include "settings/settings_local.h"

#include "platform/kit/kit.h"
#include "ui/attrs.h"

static const char spaces[61] = "                                                            ";

void say(int wrow, const char *text)
{
    wcenters(wrow, ATTR_SCREEN, text);
}

void blank_row(int wrow)
{
    wcenters(wrow, ATTR_BLANK_BLUE, spaces);
}

void show_now(void)
{
    wshow();
}
