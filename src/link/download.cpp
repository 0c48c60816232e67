// Main-menu 'D': switch the meter to English, read its clock, take the dump of its
// readings while counting them, have it processed, put the language back, and open
// the data menu.
#include "link/link.h"

#include "link/port.h"
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "platform/serial/serial.h"
#include "present/present.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"
#include "ui/mschar.h"

#include <cstdio>
#include <cstring>

static constexpr uint32_t SILENCE_TICKS = 75;   // a dump ends after this much silence
static constexpr int64_t GATHER_US = 20000;      // about 19 bytes at 9600 baud
static constexpr int OVER_QUIET_BYTES = 8;       // a dump that goes on does so at once

// Lines the dump will bring: the reading count at the header's second byte, plus the
// header itself, in 8 bits.
static uint8_t lines_announced(void)
{
    int i = 1;
    while (i < (int)sizeof dump_buff && dump_buff[i] == ' ') i++;
    unsigned n = 0;
    while (i < (int)sizeof dump_buff && dump_buff[i] >= '0' && dump_buff[i] <= '9')
        n = (n * 10 + (unsigned)(dump_buff[i++] - '0')) & 0xFFFFu;
    return (uint8_t)(n + 1);
}

// Takes the dump's lines until all announced ones are in or the meter falls silent.
// The timeout measures silence, not the whole transfer: a slow steady dump of any
// length goes through.
static void collect(void)
{
    uint32_t start = bios_ticks();
    uint16_t seen = rec_msg;
    int shown = -1;
    while (rec_msg < rec_trap) {
        if (rec_msg != shown) {          // redraw only when the count moves
            shown = rec_msg;
            wgotoxy(5, 11);
            wprintf("%3d", shown);
            wshow();
        }
        if (rec_msg != seen) {
            seen = rec_msg;
            start = bios_ticks();
        }
        int64_t left = us_until_ticks(start, SILENCE_TICKS);
        if (left <= 0) {
            // The silence may be the program's own (stopped, a loaded machine): what
            // came meanwhile waits in the port. Bytes there mean the meter went on.
            uint16_t lines = rec_msg, ind = rec_buff_ind;
            link_drain();
            if (rec_msg == lines && rec_buff_ind == ind) break;
            start = bios_ticks();
            continue;
        }
        link_pump(left);
        if (port_lost()) break;
        if (rec_msg >= rec_trap) break;
        // The dump comes a byte at a time; letting a few lines' worth gather between
        // looks keeps the transfer from waking the program for every byte.
        nap_us(left < GATHER_US ? left : GATHER_US);
    }
    // The count stands at its end too (251 lines for a full meter); a header that
    // announced no readings shows none.
    if (rec_trap > 1 && rec_msg != shown) {
        wgotoxy(5, 11);
        wprintf("%3d", (int)rec_msg);
        wshow();
    }
}

// A meter that sends more lines than its header announced goes on right after the
// last one wanted: a look of a few bytes' time counts what still comes (dump_over), so
// that the user hears of readings that did not fit the count. A dump that has ended
// stays quiet, and the look costs some milliseconds; it ends after 75 ticks however
// long the line keeps talking.
static void watch_overrun(void)
{
    int baud = speed_bauds[curr_baud < SPEED_COUNT ? curr_baud : 0];
    int64_t quiet = (int64_t)OVER_QUIET_BYTES * 10 * 1000000 / baud;
    uint32_t start = bios_ticks();
    while (us_until_ticks(start, SILENCE_TICKS) > 0 && serial->wait(quiet))
        link_pump(0);
}

static void error_box(const char *line1, const char *line2)
{
    msg_box(7, 22, 14, 58, ATTR_ERROR, true,
            { { 1, line1 }, { 2, line2 }, { 4, "Press any key to continue" } });
}

// Readings that the meter sent and the table does not hold are told with their
// numbers before the data menu opens. Announced places that held no reading (noise
// in a line's place, lines that never came) and lines beyond the count both stand
// for them: a noise line pushes one reading past the count, so it is the larger of
// the two that is missing, and only readings beyond the announced count make the
// meter's count wrong. A box, as the download's other warnings: the window's rows
// all carry the download's own texts, and a box is seen and needs a key, where a line
// in the data menu's window would sit under its menu unread.
static void tell_lost(void)
{
    unsigned announced = (uint8_t)(rec_trap - 1);
    unsigned over = dump_over + (rec_msg > rec_trap ? rec_msg - rec_trap : 0);
    unsigned lost = dump_unread > over ? dump_unread : over;
    if (lost == 0) return;
    unsigned sent = num_recs + over;
    char line1[40], line2[40];
    if (sent > announced)
        snprintf(line1, sizeof line1, "METER announced %u, sent %u", announced, sent);
    else
        snprintf(line1, sizeof line1, "METER announced %u readings", announced);
    snprintf(line2, sizeof line2, "%u could not be read", lost);
    error_box(line1, line2);
}

// The dump is in (or the wait for it ended): judge it and hand it on.
static void judge_dump(void)
{
    dump_buff[rec_buff_ind] = 0;
    if (rec_msg < rec_trap) {
        error_box("Error - Timeout on download", "Data has not been read");
    } else if (rec_trap == 1) {
        error_box("No Meter data to download", nullptr);
    } else {
        wcclear(_wrec->wattr);
        wcenters(3, ATTR_DIALOG, "Download Complete");
        wcenters(5, ATTR_DIALOG, "Processing Data - Please Wait");
        wshow();
        buff_status = BUFF_DOWNLOADED;
        proc_data();
        if (buff_status == BUFF_DOWNLOADED) wcenters(3, ATTR_DIALOG, "Processing Complete");
        delay(500);
        if (buff_status == BUFF_DOWNLOADED) tell_lost();
    }
}

// Steps 4 to 11: English, the start prompt, the clock, the dump.
static void take_dump(void)
{
    if (xmit_str("DMSL0") != XMIT_OK) return;
    wcclear(_wrec->wattr);
    wcenters(2, ATTR_DIALOG, "Ready to down load");
    wcenters(3, ATTR_DIALOG, "METER data");
    wcenters(5, ATTR_DIALOG, "Press any key to start");
    wcenters(6, ATTR_DIALOG, "or Escape to cancel");
    if (mschar() == 0) return;
    wcclear(_wrec->wattr);
    wcenters(3, ATTR_DIALOG, "Downloading METER Data");
    wcenters(5, ATTR_DIALOG, "Please Wait");
    if (xmit_str("DMF") != XMIT_OK) return;
    wcenters(5, ATTR_DIALOG, "    Readings Received");
    if (xmit_str("DMP") != XMIT_OK) return;
    // The receive rules set aside the display lines a slow meter sends before its
    // header, so the exchange's line is the header.
    dump_over = 0;
    rec_trap = lines_announced();
    collect();
    if (rec_msg >= rec_trap && rec_trap > 1) watch_overrun();
    judge_dump();
}

void download_data(void)
{
    buff_status = BUFF_EMPTY;
    if (comm_ok == COMM_DOWN) init_comm();
    if (comm_ok != COMM_UP) return;

    wopen(6, 17, 16, 62, 0, ATTR_DIALOG, ATTR_DIALOG);
    wtitle("  Download METER Data  ", 2, ATTR_DIALOG);
    wcenters(3, ATTR_DIALOG, "Initializing METER");
    wcenters(5, ATTR_DIALOG, "Please Wait");

    lang_select('?');
    if (xmit_stat == XMIT_OK) {
        take_dump();
        // The meter gets its own language back on every path after the switch. The
        // status line goes on the window's last row (8), the only one that none of
        // the download texts use, so it is seen; it is blanked afterwards.
        char lang_str[6] = "DMSL?";          // "DMSL" + the language to put back
        lang_str[4] = (char)curr_lang_tag;
        wcenters(8, ATTR_DIALOG, "Reseting METER - Please Wait");
        xmit_str(lang_str);
        char blank[45];
        memset(blank, ' ', 44);
        blank[44] = 0;
        wcenters(8, ATTR_BLANK_DLG, blank);
    }

    if (buff_status == BUFF_DOWNLOADED) {
        wclose();
        memset(file_name, ' ', 12);
        file_name[12] = 0;
        disp_data();
    } else {
        dispch(7);
        wcclear(_wrec->wattr);
        wcenters(2, ATTR_DIALOG, "Error Downloading METER Data");
        wcenters(3, ATTR_DIALOG, "Data has not been read");
        wcenters(6, ATTR_DIALOG, "Press any key to continue");
        mschar();
        wclose();
    }
}
