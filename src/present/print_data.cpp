// Printing: the data set as plain text through the printer service, one character at
// a time, each after the printer reports ready and no cancel is waiting.
#include "present/present.h"

#include <cstdio>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "platform/printer/printer.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/mschar.h"

static constexpr uint32_t WAIT_TICKS = 90;         // about 4.9 s for a printer to get ready
static constexpr unsigned char CANCEL = CH_ESC;
// A job a spooler still keeps queued behind other jobs after about 2 minutes is told in
// the error box, not waited for without a word.
static constexpr uint32_t QUEUED_TICKS = 2184;     // 120 s at 18.2 ticks a second
static const char blanks35[] = "                                   ";
static_assert(sizeof blanks35 - 1 == 35, "row 4 is blanked with 35 blanks");

static const char download_title[] = "                        PRINTOUT OF DOWNLOAD DATA\r\n\r\n";
// The file's base name goes into characters 43-50; it stays there until the next
// data-file printout writes its own.
static char file_title[] = "                    PRINTOUT OF DATA FILE:         \r\n\r\n";
static constexpr int TITLE_NAME_AT = 43;
static_assert(sizeof file_title - 1 == 55 && TITLE_NAME_AT + 8 + 4 == 55,
              "20 blanks, the words, the 8-character name, two line ends");

// A key waiting is read (any other key is used up, as before a character); Escape or
// the right button held alone is a cancel.
static bool cancel_waiting(void)
{
    unsigned char key = 0;
    if (kbready())
        key = (unsigned char)(getkey() & 0xFF);
    if (_mouse) {
        int bstat, count, x, y;
        msbpress(1, &bstat, &count, &x, &y);
        if (bstat == 2)
            key = CANCEL;
    }
    return key == CANCEL;
}

// Reads the status until no fault bit is set or WAIT_TICKS have passed; between reads
// it sleeps to the next tick. Returns the fault bits of the last read, or CANCEL when
// Escape or the right button came during the wait: the box says "Press Escape to stop
// printing" all the while, so a cancel then counts at once rather than being thrown
// away by the next box's wait.
static unsigned char wait_ready(void)
{
    uint32_t start = bios_ticks();
    unsigned char ptr_stat = printer->status() & PRN_FAULT;
    while (ptr_stat != 0 && ticks_since(start) < WAIT_TICKS) {
        nap_us(us_until_ticks(start, ticks_since(start) + 1));
        if (cancel_waiting())
            return CANCEL;
        ptr_stat = printer->status() & PRN_FAULT;
    }
    return ptr_stat;
}

// The retry box; the key that closed it, 0 for Escape or the right button. Row 2 names
// the printer and what is wrong with it (`what`, or the printer's why when nullptr);
// row 5, when there is no printer, the setting that chooses one. The box leaves the
// screen before the retry's wait begins.
static unsigned char printer_error(const char *what = nullptr)
{
    char why[30] = "";                   // the 29 columns inside the box
    if (what)
        snprintf(why, sizeof why, "%s", what);
    else if (printer->why)
        printer->why(why, sizeof why);
    const char *hint = printer_setting_hint();
    wopen(8, 25, 15, 55, 0, ATTR_ERROR, ATTR_ERROR);
    wcenters(1, ATTR_ERROR, "Printer Error");
    if (why[0])
        wcenters(2, ATTR_ERROR, why);
    wcenters(3, ATTR_ERROR, "Press any key to retry");
    wcenters(4, ATTR_ERROR, "or Escape to cancel");
    if (hint[0])
        wcenters(5, ATTR_ERROR, hint);
    unsigned char key = mschar();
    wclose();
    wshow();
    return key;
}

// Waits for the printer as wait_ready does, offering the box while it stays at fault;
// CANCEL when the printout is cancelled, else 0.
static unsigned char ready_or_cancel(void)
{
    // Any key in the box retries with a fresh wait.
    for (;;) {
        unsigned char st = wait_ready();
        if (st == CANCEL)
            return CANCEL;
        if (st == 0)
            return 0;
        if (printer_error() == 0)
            return CANCEL;
    }
}

unsigned char print_char(int out_char)
{
    unsigned char kb_char = ready_or_cancel();
    if (kb_char != CANCEL) {
        if (kbready()) {
            uint16_t k = getkey();
            kb_char = (unsigned char)(k & 0xFF);
            if (kb_char == 0)
                kb_char = (unsigned char)(k >> 8);   // an extended key: its scan code
        }
        if (_mouse) {
            int bstat, count, x, y;
            msbpress(1, &bstat, &count, &x, &y);
            if (bstat == 2)                          // the right button alone
                kb_char = CANCEL;
        }
    }
    if (kb_char != CANCEL)
        printer->put(out_char);
    return kb_char;
}

// The characters the printer has not taken when the last one is put go out under the
// same checks as each character: a printer that takes none of them, or reports a
// fault, for WAIT_TICKS offers the error box and its retry; a cancel drops the rest.
// "Printing  Completed" follows only when the printer has them all.
static unsigned char drain_printer(void)
{
    if (!printer->pending)
        return 0;
    for (;;) {
        uint32_t start = bios_ticks();
        int left = printer->pending(0);
        unsigned char st = printer->status() & PRN_FAULT;
        while ((left > 0 || st != 0) && ticks_since(start) < WAIT_TICKS) {
            uint32_t next = ticks_since(start) + 1;
            int now_left = left > 0 ? printer->pending(us_until_ticks(start, next)) : 0;
            if (now_left == left)        // nothing went: on to the next tick
                nap_us(us_until_ticks(start, next));
            if (cancel_waiting())
                return CANCEL;
            if (now_left < left)
                start = bios_ticks();    // it is taking them: a slow printer is no fault
            left = now_left;
            st = printer->status() & PRN_FAULT;
        }
        if (left == 0 && st == 0)
            return 0;
        if (printer_error() == 0)
            return CANCEL;
    }
}

// A spooler has the whole printout: waits until it reports the job printed, with row 4
// of the print box saying where the job is. A fault that lasts WAIT_TICKS, or a job
// still queued after QUEUED_TICKS, opens the error box: a key waits again, Escape (in
// the box, or while waiting, as row 5 says) withdraws the job from the spooler, so it
// does not come out later. CANCEL when cancelled, else 0.
static unsigned char follow_job(void)
{
    if (!printer->printing)
        return 0;
    char what[40], shown[40] = "";
    unsigned char result = 0;
    for (bool waiting = true; waiting;) {
        uint32_t start = bios_ticks(), fault_from = start;
        unsigned char st = printer->status() & PRN_FAULT;
        int where = printer->printing(what, sizeof what);
        for (;;) {
            if (where == PRN_JOB_DONE && st == 0) {
                waiting = false;
                break;
            }
            if (what[0] && strcmp(what, shown) != 0) {
                wcenters(4, ATTR_BLANK_DLG, blanks35);
                wcenters(4, ATTR_DIALOG, what);
                wshow();
                snprintf(shown, sizeof shown, "%s", what);
            }
            uint32_t now = ticks_since(start);
            if (st == 0)
                fault_from = bios_ticks();
            else if (ticks_since(fault_from) >= WAIT_TICKS)
                break;
            if (where == PRN_JOB_QUEUED && now >= QUEUED_TICKS)
                break;
            nap_us(us_until_ticks(start, now + 1));
            if (cancel_waiting()) {
                result = CANCEL;
                break;
            }
            st = printer->status() & PRN_FAULT;
            where = printer->printing(what, sizeof what);
        }
        if (waiting && (result == CANCEL || printer_error(st ? nullptr : what) == 0)) {
            printer->cancel();
            result = CANCEL;
            waiting = false;
        }
    }
    if (shown[0])                        // the end message stands alone
        wcenters(4, ATTR_BLANK_DLG, blanks35);
    return result;
}

// Sends text up to its zero or `limit` characters; CANCEL as soon as a character is
// cancelled, else the last print_char result (`kb_char` when nothing was sent).
static unsigned char send_text(const char *text, size_t limit, unsigned char kb_char)
{
    for (size_t ind = 0; ind < limit && text[ind] != 0; ind++) {
        kb_char = print_char((unsigned char)text[ind]);
        if (kb_char == CANCEL)
            break;
    }
    return kb_char;
}

void print_data(void)
{
    wopen(7, 20, 16, 60, 0, ATTR_DIALOG, ATTR_DIALOG);
    wcenters(2, ATTR_DIALOG, "Ready to begin printing data");
    wcenters(4, ATTR_DIALOG, "Press any key to start, or");
    wcenters(5, ATTR_DIALOG, "press Escape to cancel");
    if (mschar() == 0) {
        wclose();
        return;
    }
    wcenters(4, ATTR_BLANK_DLG, blanks35);
    wcenters(2, ATTR_DIALOG, " Printing Data - Please Wait ");
    wcenters(5, ATTR_DIALOG, "Press Escape to stop printing");
    wshow();                    // the box says so while the characters go

    const char *title_string = download_title;
    if (buff_has_file()) {
        memcpy(file_title + TITLE_NAME_AT, file_name, 8);
        title_string = file_title;
    }
    // The table up to its zero, as the save writes it: a file's trailing partial record
    // too. Notes typed below the last reading never enter the table.
    const size_t table_len = sizeof disp_buff - 1;

    printer->init();
    printer->put(10);                    // the opening line feed and carriage return go
    printer->put(13);                    // straight out, without a status check
    unsigned char kb_char = send_text(title_string, sizeof file_title, 0);
    if (kb_char != CANCEL)
        kb_char = send_text(header, sizeof header, kb_char);
    if (kb_char != CANCEL)
        kb_char = send_text(disp_buff, table_len, kb_char);
    bool followed = false;               // follow_job withdraws its own job on a cancel
    if (kb_char != CANCEL) {
        printer->put(12);
        kb_char = drain_printer();
        if (kb_char != CANCEL) {
            kb_char = follow_job();
            followed = true;
        }
    }
    printer->finish();                   // what was sent is handed over, also after a cancel
    // A spooler has not printed the part it was handed: a cancel while the characters
    // went withdraws it, so no half printout comes out later.
    if (kb_char == CANCEL && !followed && printer->cancel)
        printer->cancel();
    if (kb_char != CANCEL)
        wcenters(5, ATTR_DIALOG, "     Printing  Completed     ");
    else
        wcenters(5, ATTR_DIALOG, "      Printing Canceled       ");
    delay(2000);
    wclose();
}
