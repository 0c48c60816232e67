// Numbered selector lists: strip codes, months, days, years, hours, minutes, seconds.
#include "settings/settings_local.h"

#include "platform/kit/kit.h"

#include <cstdio>

void def_numbers(char (*tab)[3], int first, int count, bool zero_pad)
{
    for (int i = 0; i < count; i++) {
        snprintf(tab[i], sizeof tab[i], zero_pad ? "%02d" : "%2d", (first + i) % 100);
        wsseldef(tab[i]);
    }
}
