// The meter's language, one setting at a time, and its clock.
#include "settings/meter_query.h"

#include "link/link.h"
#include "link/port.h"
#include "platform/kit.h"
#include "shell/attrs.h"

#include <cstring>

const char *curr_lang;
unsigned char curr_lang_tag;
char time_str[22];
unsigned short tmp_hr;

// The languages: tag letter (the list's hot key), name, the meter's digit.
static const struct { unsigned char tag; const char *name; unsigned char digit; } langs[] = {
    { 'E', "English   ", '0' },
    { 'S', "Spanish   ", '1' },
    { 'F', "French    ", '2' },
    { 'I', "Italian   ", '3' },
    { 'D', "Dutch     ", '4' },
    { 'P', "Portuguese", '5' },
    { 'W', "Swedish   ", '6' },
    { 'G', "German    ", '7' },
    { 'Y', "Symbolic  ", '8' },
};
static const char no_lang[] = "          ";

// The tag letter for the language a "DMSL?" reply names at positions 5 and 6.
static unsigned char tag_of_reply(void)
{
    switch (msg_buff[5]) {
    case '0': return 'Y';
    case 'D': return 'G';
    case 'E': return msg_buff[6] == 'N' ? 'E' : 'S';
    case 'F': return 'F';
    case 'I': return 'I';
    case 'N': return 'D';
    case 'P': return 'P';
    case 'S': return 'W';
    default:  return '?';
    }
}

const char *lang_select(unsigned char tag)
{
    if (tag == '?') {
        xmit_str("DMSL?");
        if (xmit_stat == 0) tag = tag_of_reply();
    }
    curr_lang = no_lang;
    curr_lang_tag = '0';
    for (const auto &l : langs)
        if (l.tag == tag) {
            curr_lang = l.name;
            curr_lang_tag = l.digit;
        }
    return curr_lang;
}

const char *param_select(unsigned char tag1, unsigned char tag2)
{
    static const char blanks[] = "      ";
    char cmd[6] = "DMS  ";
    cmd[3] = (char)tag1;
    cmd[4] = (char)tag2;
    xmit_stat = xmit_str(cmd);
    if (xmit_stat != 0) return blanks;
    msg_buff[11] = 0;                   // the value is positions 5 to 10
    return (const char *)msg_buff + 5;
}

void disp_time(void)
{
    if (xmit_str("DMF") != 0) return;
    const char *r = (const char *)msg_buff;

    wtextattr(ATTR_FIELD);
    wgotoxy(1, 63);
    wprintf("%.3s", r + 3);             // weekday
    wgotoxy(5, 63);
    wprintf("%.8s", r + 9);             // date, in the meter's order
    wgotoxy(9, 63);
    wprintf("%.11s", r + 20);           // time, with AM/PM in 12-hour mode
    wtextattr(ATTR_SCREEN);

    // The clock-setting command always carries month, day, year and a 24-hour time,
    // whatever the meter shows.
    memcpy(time_str, "DMT", 3);
    memcpy(time_str + 3, r + 9, 8);
    if (date_format == 1) {
        memcpy(time_str + 3, r + 12, 2);
        memcpy(time_str + 6, r + 9, 2);
    }
    time_str[11] = ' ';
    memcpy(time_str + 12, r + 20, 8);
    if (time_format == 0) {
        int i = 20;
        while (i < 29 && r[i] == ' ') i++;
        unsigned hr = 0;
        while (i < 29 && r[i] >= '0' && r[i] <= '9') hr = hr * 10 + (unsigned)(r[i++] - '0');
        tmp_hr = (unsigned short)(hr % 12);
        if (r[29] == 'P') tmp_hr += 12;
        time_str[12] = (char)('0' + tmp_hr / 10);
        time_str[13] = (char)('0' + tmp_hr % 10);
        time_str[14] = ':';
    }
    time_str[20] = '\r';
    time_str[21] = 0;
}
