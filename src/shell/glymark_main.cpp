// The program's life: start-up, the title and terms screen, the main menu, leaving.
#include "shell/shell.h"

#include "files/datafile.h"
#include "link/link.h"
#include "link/port.h"
#include "platform/dos/dosfile.h"
#include "platform/kit/kit.h"
#include "present/present.h"
#include "readings/table.h"
#include "settings/settings.h"
#include "ui/attrs.h"
#include "ui/mschar.h"
#include "shell/patient.h"

static int old_row, old_col;     // text cursor found at start, put back at the end

static void start_up(void)
{
    clear_flag = 0;
    init_proc = 0;
    comm_ok = COMM_DOWN;
    buff_status = BUFF_EMPTY;
    _vbios = 0;
    videoinit();
    readcur(&old_row, &old_col);
    setcursz(32, 32);                        // hidden
    if (msinit())
        msspeed(16, 8);
    crit_hook = crit_error;
    _wesc = 1;
}

// The terms of use; false when the user declines with Escape.
static bool title_screen(void)
{
    static const struct { int row; const char *text; } lines[] = {
        { 1, "GLYMARK" },
        { 2, "Version 3.1" },
        { 4, "A utility to download, display, and store data" },
        { 5, "from a Blood Glucose Meter with a serial port" },
        { 7, "Made by the GLYMARK team for the users of the METER" },
        { 10, "TERMS OF USAGE" },
        { 12, "This program is NOT to be used for determining health status and/or" },
        { 13, "modification of treatment methods.  This program is a utility to be" },
        { 14, "used ONLY to observe and modify the METER settings and" },
        { 15, "to access the stored information in the METER memory.  GLYMARK is" },
        { 16, "NOT designed to be a diagnostic tool and is not to be considered as" },
        { 17, "such.  The user is entirely responsible for the use of this program." },
        { 20, "Press any key to continue if you agree to these terms," },
        { 21, "or ESCAPE to exit the program." },
    };
    wopen(0, 0, 24, 79, 0, ATTR_SCREEN, ATTR_SCREEN);
    for (const auto &l : lines)
        wcenters(l.row, ATTR_SCREEN, l.text);
    if (mschar() == 0)
        return false;
    wcclear(_wrec->wattr);                   // the same window becomes the main menu
    return true;
}

// Shown when an appended download was saved but the meter still holds it.
static void leaving_warning(void)
{
    if (buff_status != BUFF_SAVED || clear_flag != 1)
        return;
    wopen(5, 15, 18, 65, 0, ATTR_ERROR, ATTR_ERROR);
    wcenters(1, ATTR_ERROR, "Warning - METER data has been");
    wcenters(2, ATTR_ERROR, "appended to a disk file.  You should");
    wcenters(3, ATTR_ERROR, "now clear the METER memory to");
    wcenters(4, ATTR_ERROR, "prevent duplicate data from being saved.");
    wcenters(7, ATTR_ERROR, "Press any key to clear METER memory,");
    wcenters(8, ATTR_ERROR, "or Escape to exit program ");
    if (mschar() != 0) {
        if (comm_ok == COMM_DOWN)            // an append implies a download, so the
            init_comm();                     // link is up; this only guards the call
        if (comm_ok == COMM_UP)
            clear_memory();
    }
    wclose();
}

static void leave(void)
{
    if (comm_ok == COMM_UP)
        clean_up();
    wclose();                                // puts back the screen found at start
    setcursz(12, 13);
    gotoxy_(old_row, old_col);
}

static void settings_choice(void)
{
    wopen(0, 0, 24, 79, 0, ATTR_SCREEN, ATTR_SCREEN);
    wtitle("  View/Change Device Settings  ", 2, ATTR_SCREEN);
    if (comm_ok == COMM_DOWN)
        init_comm();
    if (comm_ok == COMM_UP)
        disp_parms();
    wclose();
}

static void read_choice(void)
{
    buff_status = BUFF_EMPTY;
    read_file();
    if (buff_status == BUFF_READ)
        disp_data();
}

static void clear_choice(void)
{
    if (comm_ok == COMM_DOWN)
        init_comm();
    if (comm_ok == COMM_UP)
        clear_memory();
}

static int main_menu(int menu_tag)
{
    static const struct { int row; const char *text; int key; } items[] = {
        { 4, "View/change METER settings", 'V' },
        { 6, "Download METER data", 'D' },
        { 8, "Read stored METER data", 'R' },
        { 10, "Clear METER memory", 'C' },
        { 12, "Update patient name", 'U' },
        { 14, "eXit program", 'X' },
    };
    wtitle("  MAIN MENU  ", 2, ATTR_SCREEN);
    for (const auto &it : items)
        wmenudef(it.row, 25, ATTR_SCREEN, it.text, it.key, ATTR_HOT, nullptr);
    wcenters(20, ATTR_SCREEN, "Select Option");
    menu_tag = wmenuget(ATTR_BAR, menu_tag, 0);
    wcclear(_wrec->wattr);                   // the menu vanishes while the choice runs
    return menu_tag;
}

void glymark_main(void)
{
    start_up();
    if (!title_screen()) {
        leave();
        return;
    }
    int menu_tag = 0;                        // the choice made last; the bar starts there
    do {
        find_prog_path();
        read_pat_name();                     // the stored name, fresh on every pass
        menu_tag = main_menu(menu_tag);
        switch (menu_tag) {
        case 'V': settings_choice(); break;
        case 'D': download_data(); break;
        case 'R': read_choice(); break;
        case 'C': clear_choice(); break;
        case 'U': update_pat_name(); break;
        case 'X':
        case 0: leaving_warning(); break;
        default: break;
        }
    } while (menu_tag != 'X' && menu_tag != 0);
    leave();
}
