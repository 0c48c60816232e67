// The date and time editors: a part menu, a selector for the part, and the clock
// command that the last clock reading built, patched and sent.
#include "settings/settings.h"
#include "settings/settings_local.h"

#include "link/link.h"
#include "platform/kit/kit.h"
#include "ui/attrs.h"
#include "ui/box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// time_str holds a command only once a clock reading on this visit of the screen has
// built it (disp_parms empties it on entry); without one there is nothing to patch.
static bool clock_known(void)
{
    return time_str[0] == 'D';
}

// Said instead of sending a clock command made of nothing.
static void refuse(void)
{
    msg_box(7, 19, 14, 61, ATTR_ERROR, true,
            {{1, "Error - METER clock could not be read"},
             {2, "Date and time cannot be changed"}, {4, "Press any key to continue"}});
}

// The Month/Day/Year or Hour/Minute/Second pop-up at screen rows srow-srow+2 from
// column 63 to ecol; the part's hot key, 0 for Escape.
static int part_menu(int srow, int ecol, const char *const names[3], const int keys[3])
{
    wopen(srow, 63, srow + 2, ecol, 5, ATTR_BLANK_BROWN, ATTR_BROWN);
    for (int i = 0; i < 3; i++)
        wmenudef(i, 1, ATTR_BROWN, names[i], keys[i], ATTR_HOT_BROWN, nullptr);
    int menu_tag2 = wmenuget(ATTR_BAR, 0, 0);
    wclose();
    return menu_tag2;
}

static void select_hints(void)
{
    say(MSG_ROW, "Use cursor arrow keys to select new value");
    say(HINT_ROW, "Press Enter to accept or Escape to abort");
    show_now();                          // seen even when the part menu was escaped
}

// Runs the list defined last at window row, col, then blanks `width` cells at bcol.
static const char *select_at(int row, int col, int bcol, int width)
{
    wgotoxy(row, col);
    const char *sel_str = wsselget(ATTR_BAR);
    static const char blanks[] = "     ";
    wprints(row, bcol, ATTR_BLANK_BLUE, blanks + (5 - width));
    return sel_str;
}

// After the selector: sends the patched command when a part changed and reads the
// clock back, which redraws it and rebuilds time_str.
static void send_clock(int updt_flag)
{
    blank_row(MSG_ROW);
    blank_row(HINT_ROW);
    if (!updt_flag) return;
    say(MSG_ROW, "Updating value - please wait");
    if (xmit_str(time_str) == XMIT_OK) disp_time();
    blank_row(MSG_ROW);
}

void date_edit(void)
{
    static char months[12][3], days[31][3], years[25][3];
    static const char *const names[3] = { "Month", "Day", "Year" };
    static const int keys[3] = { 'M', 'D', 'Y' };
    if (!clock_known()) { refuse(); return; }

    int updt_flag = 0;
    say(MSG_ROW, "Select setting to modify");
    say(HINT_ROW, "or Escape to exit");
    int menu_tag2 = part_menu(7, 69, names, keys);
    select_hints();
    const char *sel_str;
    // The command always carries the month at 3-4 and the day at 6-7; on a day-first
    // screen their selectors swap places to stand under what they change.
    switch (menu_tag2) {
    case 'M':
        def_numbers(months, 1, 12, false);
        sel_str = select_at(6, date_format == 0 ? 63 : 66, 63, 5);
        if (sel_str) { memcpy(time_str + 3, sel_str, 2); updt_flag = 1; }
        break;
    case 'D':
        def_numbers(days, 1, 31, false);
        sel_str = select_at(6, date_format == 0 ? 66 : 63, 63, 5);
        if (sel_str) { memcpy(time_str + 6, sel_str, 2); updt_flag = 1; }
        break;
    case 'Y':
        def_numbers(years, 90, 25, true);
        sel_str = select_at(6, 69, 69, 2);
        if (sel_str) { memcpy(time_str + 9, sel_str, 2); updt_flag = 1; }
        break;
    default:
        break;
    }
    send_clock(updt_flag);
}

// The 12-hour list: "12 AM", " 1 AM" .. "11 AM", "12 PM", " 1 PM" .. "11 PM".
static void def_hours12(void)
{
    static char hours[24][6];
    for (int i = 0; i < 24; i++) {
        snprintf(hours[i], sizeof hours[i], "%2d %s", i % 12 == 0 ? 12 : i % 12,
                 i < 12 ? "AM" : "PM");
        wsseldef(hours[i]);
    }
}

// A 12-hour entry as the command's 24-hour hour: "12 AM" is 00, "12 PM" 12, " 1 PM" 13.
static void put_hour12(const char *sel_str)
{
    tmp_hr = (unsigned short)(atoi(sel_str) % 12);
    if (sel_str[3] == 'P') tmp_hr += 12;
    time_str[12] = (char)('0' + tmp_hr / 10);
    time_str[13] = (char)('0' + tmp_hr % 10);
    time_str[14] = ':';
}

void time_edit(void)
{
    static char hours[24][3], sixty[60][3];
    static const char *const names[3] = { "Hour", "Minute", "Second" };
    static const int keys[3] = { 'H', 'M', 'S' };
    if (!clock_known()) { refuse(); return; }

    int updt_flag = 0;
    // Of the two prompts this menu could show, the one the date editor shows is kept:
    // "Select new value" written over it would leave parts of both on the row.
    say(HINT_ROW, "or Escape to exit");
    say(MSG_ROW, "Select setting to modify");
    int menu_tag2 = part_menu(11, 70, names, keys);
    select_hints();
    const char *sel_str;
    switch (menu_tag2) {
    case 'H':
        // The list follows the time format setting; either list's entry names one
        // 24-hour hour, so the command is right whichever form the meter's reply has.
        if (time_format == 1) def_numbers(hours, 0, 24, false);
        else def_hours12();
        sel_str = select_at(10, 63, 63, 5);
        if (sel_str) {
            if (time_format == 1) memcpy(time_str + 12, sel_str, 2);
            else put_hour12(sel_str);
            updt_flag = 1;
        }
        break;
    case 'M':
        def_numbers(sixty, 0, 60, false);
        sel_str = select_at(10, 66, 66, 5);
        if (sel_str) { memcpy(time_str + 15, sel_str, 2); updt_flag = 1; }
        break;
    case 'S':
        def_numbers(sixty, 0, 60, false);
        sel_str = select_at(10, 69, 66, 5);   // the blanks cover the seconds too
        if (sel_str) { memcpy(time_str + 18, sel_str, 2); updt_flag = 1; }
        break;
    default:
        break;
    }
    send_clock(updt_flag);
}
