// data_menu.cpp - the data menu: view, print, plot, save or append the readings in the
// table, or go back to the main menu, with a save offer when they were never saved.
#include "present/present.h"
#include "present/plot.h"

#include "files/datafile.h"
#include "platform/kit/kit.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/mschar.h"

// The items hang on the table state, so they are defined anew on every pass: Append is
// offered only for a fresh download (state 1), and Return then moves down a row.
static void define_items(void)
{
    wmenudef(4, 26, ATTR_SCREEN, "Display METER data", 'D', ATTR_HOT, nullptr);
    wmenudef(6, 26, ATTR_SCREEN, "Print METER data", 'P', ATTR_HOT, nullptr);
    wmenudef(8, 26, ATTR_SCREEN, "pLot METER data", 'L', ATTR_HOT, nullptr);
    wmenudef(10, 26, ATTR_SCREEN, "Save METER data to disk", 'S', ATTR_HOT, nullptr);
    if (buff_status == BUFF_DOWNLOADED) {
        wmenudef(12, 26, ATTR_SCREEN, "Append data to disk file", 'A', ATTR_HOT, nullptr);
        wmenudef(14, 26, ATTR_SCREEN, "Return to main menu", 'R', ATTR_HOT, nullptr);
    } else {
        wmenudef(12, 26, ATTR_SCREEN, "Return to main menu", 'R', ATTR_HOT, nullptr);
    }
}

// Leaving with readings that were downloaded or appended but not saved offers a save,
// and so does leaving a saved or read table with notes typed since: typing notes into
// a diary read back is what reading it is for, and they would be lost without a word.
// Whatever the save does, the menu ends.
static void leaving_check(void)
{
    if (!buff_unsaved() && !notes_unsaved())
        return;
    wopen(5, 19, 15, 61, 0, ATTR_ERROR, ATTR_ERROR);
    wcenters(1, ATTR_ERROR, "Data has not been");
    wcenters(2, ATTR_ERROR, "saved to disk yet");
    wcenters(6, ATTR_ERROR, "Press any key to save data to disk");
    wcenters(7, ATTR_ERROR, "or Escape to return to main menu");
    if (mschar() != 0)
        save_file();
    wclose();
}

void disp_data(void)
{
    static const char blanks56[] = "                                                        ";
    static_assert(sizeof blanks56 - 1 == 56, "row 20 is blanked with 56 blanks");

    int menu_tag = 0;                        // the item chosen last: where the bar starts

    wopen(0, 0, 24, 79, 0, ATTR_SCREEN, ATTR_SCREEN);
    wtitle("  Display METER Data  ", 2, ATTR_SCREEN);
    do {
        wcclear(_wrec->wattr);
        define_items();
        wcenters(20, ATTR_SCREEN, "Select Option");
        menu_tag = wmenuget(ATTR_BAR, menu_tag, 0);
        wcenters(20, ATTR_BLANK_BLUE, blanks56);

        switch (menu_tag) {
        case 'D':
            scroll_data();
            break;
        case 'P':
            print_data();
            break;
        case 'L':
            plot_data();
            break;
        case 'S':
            save_file();
            break;
        case 'A':
            append_data();
            break;
        case 'R':
        case 0:
            leaving_check();
            break;
        default:
            break;
        }
    } while (menu_tag != 0 && menu_tag != 'R');
    wclose();
}
