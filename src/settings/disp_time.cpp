// The settings screen's clock: the meter's weekday, date and time, and the clock-setting
// command rebuilt from them.
#include "settings/settings.h"

#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "readings/dump.h"
#include "readings/reply_layout.h"
#include "ui/attrs.h"

#include <cstring>

char time_str[22];
unsigned short tmp_hr;

// A clock reply in 12-hour form carries its AM/PM marker; one in 24-hour form has
// blanks there.
static bool reply_is_12_hour(const char *r)
{
    return r[REPLY_AM_PM] == 'A' || r[REPLY_AM_PM] == 'P';
}

void disp_time(void)
{
    if (xmit_str("DMF") != XMIT_OK) return;
    const char *r = (const char *)msg_buff;

    wtextattr(ATTR_FIELD);
    wgotoxy(1, 63);
    wprintf("%.*s", REPLY_WEEKDAY_LEN, r + REPLY_WEEKDAY);
    wgotoxy(5, 63);
    wprintf("%.*s", REPLY_DATE_LEN, r + REPLY_DATE);   // in the meter's order
    wgotoxy(9, 63);
    wprintf("%.*s", REPLY_TIME_LEN, r + REPLY_TIME);   // with AM/PM in 12-hour mode
    wtextattr(ATTR_SCREEN);

    // The clock-setting command always carries month, day, year and a 24-hour time,
    // whatever the meter shows.
    memcpy(time_str, "DMT", 3);
    memcpy(time_str + 3, r + REPLY_DATE, REPLY_DATE_LEN);
    if (date_format == 1) {
        memcpy(time_str + 3, r + REPLY_DATE_2, 2);
        memcpy(time_str + 6, r + REPLY_DATE, 2);
    }
    time_str[11] = ' ';
    memcpy(time_str + 12, r + REPLY_TIME, REPLY_HMS_LEN);
    // The hour is read in the form the reply has, whatever the time format setting
    // says: a meter may answer "14:15:07" while set to AM/PM, or "02:15:07 PM" while
    // set to 24 hours, and a command built by the setting would move its clock by 12
    // hours when the user edits some other part.
    if (reply_is_12_hour(r)) {
        tmp_hr = (unsigned short)hour_24(r + REPLY_TIME, r[REPLY_AM_PM]);
        time_str[12] = (char)('0' + tmp_hr / 10);
        time_str[13] = (char)('0' + tmp_hr % 10);
        time_str[14] = ':';
    }
    time_str[20] = '\r';
    time_str[21] = 0;
}
