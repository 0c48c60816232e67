// The display formats the settings screen reads from the meter.
#include "settings/settings.h"

unsigned char date_format;   // 0 month.day.year, 1 day.month.year
unsigned char time_format;   // 0 12-hour clock with AM/PM, 1 24-hour clock
