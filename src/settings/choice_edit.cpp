// The choice-list editors: language, units, beep, punctuation, date and time formats,
// baud rate and mode. One procedure; the lists differ in their items, command letter,
// codes and where the meter's answer is shown.
#include "settings/settings.h"
#include "settings/settings_local.h"

#include "link/link.h"
#include "platform/kit/kit.h"
#include "readings/reply_layout.h"
#include "ui/attrs.h"

struct Choice {
    const char *text;
    int key;                   // hot key in the pop-up
    char code;                 // fifth character of the "DMS" command; 0 for languages
};

struct ChoiceList {
    int tag;                   // the settings menu's hot key
    int srow, scol, erow, ecol;    // pop-up, screen coordinates, no border
    unsigned char letter;      // command letter; 0: the language, which sends nothing
    int vrow, vcol, from;      // where the answer goes, and its first reply position
    int count;
    Choice items[9];
};

// The baud-rate codes are the meter's, not the menu's order: 0 9600, 1 300, 2 1200,
// 3 2400.
static const ChoiceList lists[] = {
    { 'L', 7, 16, 15, 27, 0, 5, 16, 5, 9,
      { { "English", 'E', 0 }, { "Spanish", 'S', 0 }, { "French", 'F', 0 },
        { "Italian", 'I', 0 }, { "Dutch", 'D', 0 }, { "Portuguese", 'P', 0 },
        { "SWedish", 'W', 0 }, { "German", 'G', 0 }, { "SYmbolic", 'Y', 0 } } },
    { 'U', 11, 16, 12, 23, 'U', 9, 16, 5, 2, { { "MG/DL", 'G', '0' }, { "MMOL/L", 'M', '1' } } },
    { 'B', 15, 16, 16, 23, 'B', 13, 16, 5, 2, { { " BEEP ", 'B', '0' }, { "NOBEEP", 'N', '1' } } },
    { 'P', 3, 44, 4, 51, 'P', 1, 44, 5, 2, { { "DEC PT", 'D', '0' }, { "COMMA", 'C', '1' } } },
    { 'A', 7, 44, 8, 50, 'D', 5, 44, 6, 2, { { "M.D.Y", 'M', '0' }, { "D.M.Y", 'D', '1' } } },
    { 'I', 11, 44, 12, 50, 'T', 9, 44, 5, 2, { { "AM/PM", 'A', '0' }, { "24:00", '2', '1' } } },
    { 'R', 15, 44, 18, 49, 'R', 13, 44, 7, 4,
      { { "9600", '9', '0' }, { "2400", '2', '3' }, { "1200", '1', '2' }, { " 300", '3', '1' } } },
    { 'M', 15, 63, 18, 70, 'C', 13, 63, 5, 4,
      { { "RS-232", 'R', '0' }, { "DTAMGR", 'D', '1' }, { "DATA A", 'A', '2' },
        { "DATA B", 'B', '3' } } },
};

// Runs the pop-up of list l; the chosen item, or null for Escape.
static const Choice *pick(const ChoiceList &l)
{
    wopen(l.srow, l.scol, l.erow, l.ecol, 5, ATTR_BLANK_BROWN, ATTR_BROWN);
    for (int i = 0; i < l.count; i++)
        wmenudef(i, 1, ATTR_BROWN, l.items[i].text, l.items[i].key, ATTR_HOT_BROWN, nullptr);
    int menu_tag2 = wmenuget(ATTR_BAR, 0, 0);
    wclose();
    for (int i = 0; i < l.count; i++)
        if (menu_tag2 != 0 && l.items[i].key == menu_tag2) return &l.items[i];
    return nullptr;
}

// Sends the chosen code and shows the meter's answer; the formats also set their flag
// and redraw the clock in the new order.
static void apply(const ChoiceList &l, const Choice &c)
{
    if (l.letter == 0) {
        // Only recorded: the meter hears the language when the screen is left.
        curr_lang = lang_select((unsigned char)c.key);
        wprints(l.vrow, l.vcol, ATTR_FIELD, curr_lang);
        return;
    }
    const char *v = param_select(l.letter, (unsigned char)c.code);
    wprints(l.vrow, l.vcol, ATTR_FIELD, v + (l.from - REPLY_VALUE));
    if (l.tag != 'A' && l.tag != 'I') return;
    // After a failed exchange the flag stays as it was: whether the meter took the
    // change is unknown, and the meter's reading at the next entry settles it.
    if (xmit_stat == XMIT_OK) {
        if (l.tag == 'A') date_format = (unsigned char)(c.code - '0');
        else time_format = (unsigned char)(c.code - '0');
    }
    disp_time();
}

void choice_edit(int tag)
{
    const ChoiceList *l = nullptr;
    for (const ChoiceList &k : lists)
        if (k.tag == tag) l = &k;
    if (!l) return;

    say(MSG_ROW, "Select new value");
    const Choice *c = pick(*l);
    blank_row(MSG_ROW);
    say(MSG_ROW, "Updating value - please wait");
    show_now();                          // seen even after Escape, when nothing follows
    if (c) apply(*l, *c);
    blank_row(MSG_ROW);
}
