// The settings screen: every setting of the meter at its place, the settings menu laid
// over the labels with a live clock, and the meter's language put back on leaving.
#include "settings/settings.h"
#include "settings/settings_local.h"

#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "readings/reply_layout.h"
#include "ui/attrs.h"

// What a row of the screen shows after its label.
enum Shows { QUERY, LANGUAGE, LABEL, CLOCK };

// One setting on the screen: label, value column, what fills it, and its menu item.
// For QUERY, the value is the reply to "DMS" letter "?" shown from reply position
// `from`. CLOCK reads the clock once the time's label is up.
struct Field {
    int row, col;
    const char *label;
    int vcol;
    Shows shows;
    unsigned char letter;
    int from;
    const char *item;          // menu item over the label; null: none
    int key;
};

// In the order they are written and queried: left column, middle column, right column.
static const Field fields[] = {
    { 1, 4, "Strip code: ", 16, QUERY, 'S', 9, "Strip code:", 'S' },
    { 5, 6, "Language: ", 16, LANGUAGE, 0, 0, "Language:", 'L' },
    { 9, 9, "Units: ", 16, QUERY, 'U', 5, "Units", 'U' },
    { 13, 10, "Beep: ", 16, QUERY, 'B', 5, "Beep:", 'B' },
    { 1, 31, "Punctuation: ", 44, QUERY, 'P', 5, "Punctuation:", 'P' },
    { 5, 31, "dAte format: ", 44, QUERY, 'D', 6, "dAte format:", 'A' },
    { 9, 31, "tIme format: ", 44, QUERY, 'T', 5, "tIme format:", 'I' },
    { 13, 33, "baud Rate: ", 44, QUERY, 'R', 7, "baud Rate:", 'R' },
    { 1, 58, "Day: ", 63, LABEL, 0, 0, nullptr, 0 },
    { 5, 57, "Date: ", 63, LABEL, 0, 0, "Date:", 'D' },
    { 9, 57, "Time: ", 63, CLOCK, 0, 0, "Time:", 'T' },
    { 13, 57, "Mode: ", 63, QUERY, 'C', 5, "Mode:", 'M' },
};

// Writes every label and value, querying each setting right after its label is up.
// Leaves date_format and time_format set from their replies; after a failed query the
// flag keeps the value it had, since the reply buffer then holds no answer.
static void show_settings(void)
{
    for (const Field &f : fields) {
        wprints(f.row, f.col, ATTR_SCREEN, f.label);
        if (f.shows == LANGUAGE) {
            wprints(f.row, f.vcol, ATTR_FIELD, curr_lang);
        } else if (f.shows == CLOCK) {
            disp_time();
        } else if (f.shows == QUERY) {
            const char *v = param_select(f.letter, '?');
            wprints(f.row, f.vcol, ATTR_FIELD, v + (f.from - REPLY_VALUE));
            if (xmit_stat == XMIT_OK && f.letter == 'D')
                date_format = msg_buff[REPLY_DATE_ORDER] == 'M' ? 0 : 1;
            if (xmit_stat == XMIT_OK && f.letter == 'T')
                time_format = msg_buff[REPLY_CLOCK] == 'A' ? 0 : 1;
        }
    }
}

// The shown clock changes once a second, so the menu reads it once a second rather than
// back to back: the screen sleeps in between like every other one.
constexpr int CLOCK_READ_MS = 1000;

constexpr uint16_t ESCAPE_CODE = 0x011B;   // Escape as the keyboard gives it

// The idle hook while the settings menu waits: the live clock. A meter that stops
// answering turns an idle reading into the retry box; once the user has cancelled it
// the screen asks the meter nothing more, and the Escape put in for the menu leaves.
static void idle_clock(void)
{
    disp_time();
    if (xmit_cancelled()) {
        _kbloop = nullptr;
        kbput(ESCAPE_CODE);
    }
}

// One pass of the settings menu; returns the hot key chosen, 0 for Escape.
static int settings_menu(int menu_tag1)
{
    for (const Field &f : fields)
        if (f.item) wmenudef(f.row, f.col, ATTR_SCREEN, f.item, f.key, ATTR_HOT, nullptr);
    say(MSG_ROW, "Select setting to modify");
    say(HINT_ROW, "or Escape to exit");
    kbflush();                           // keys typed during an update are not choices
    _kbloop_ms = CLOCK_READ_MS;
    _kbloop = idle_clock;
    menu_tag1 = wmenuget(ATTR_BAR, menu_tag1, 0);
    _kbloop = nullptr;
    _kbloop_ms = KBLOOP_MS;
    blank_row(MSG_ROW);
    blank_row(HINT_ROW);
    return menu_tag1;
}

void disp_parms(void)
{
    char lang_str[6] = "DMSL ";
    // Only a clock reading made on this visit may be patched by the date and time
    // editors: an older one would set the meter back by the time gone since.
    time_str[0] = 0;

    // A meter that falls silent costs one retry box: once the user cancels a failed
    // exchange, the screen asks nothing more and leaves.
    xmit_stop_on_cancel(true);
    say(MSG_ROW, "Reading METER Parameters - Please wait");
    curr_lang = lang_select('?');
    if (xmit_str("DMSL0") == XMIT_OK) {
        show_settings();
        blank_row(MSG_ROW);
        int menu_tag1 = 0;
        do {
            if (xmit_cancelled()) break;
            menu_tag1 = settings_menu(menu_tag1);
            switch (menu_tag1) {
            case 'L': case 'U': case 'B': case 'P':
            case 'A': case 'I': case 'R': case 'M':
                choice_edit(menu_tag1);
                break;
            case 'S': strip_edit(); break;
            case 'D': date_edit(); break;
            case 'T': time_edit(); break;
            default: break;
            }
        } while (menu_tag1 != 0);
    }

    bool given_up = xmit_cancelled();
    xmit_stop_on_cancel(false);
    lang_str[4] = (char)curr_lang_tag;
    blank_row(MSG_ROW);                  // the reading text may still stand there
    say(MSG_ROW, "Reseting METER - Please Wait");
    // After a cancel the language is put back with one attempt and no box: the user
    // has already said the meter is not answering.
    if (given_up)
        xmit_once(lang_str);
    else
        xmit_str(lang_str);
}
