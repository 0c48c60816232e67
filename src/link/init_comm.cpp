// Connection set-up: the user picks the port, then we listen at each line speed until
// the meter's own display lines arrive. No command is sent during the search.
#include "link/link.h"

#include "link/open_error.h"
#include "link/port.h"
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "platform/serial/serial.h"
#include "ui/attrs.h"
#include "ui/mschar.h"

#include <cstdio>
#include <cstring>

static constexpr uint32_t SEARCH_TICKS = 100;          // listening time per speed
static constexpr int CONFIRM_TRIES = 3;                // as xmit_str's own attempts

// Why the search ended without the meter, when it knows more than "not heard".
static const char *search_heard;

// Two lines at a speed may be junk: an adapter gives bytes with carriage returns in
// them when the speed changes, and the meter's lines read at a wrong speed are junk
// too. The speed is taken only when the meter answers a harmless query ("DMSL?", the
// first command of every flow) with a checksummed reply there. During the query the
// display lines are not replies (init_proc 0, the receive rules).
static bool speed_confirmed(void)
{
    init_proc = 0;
    bool ok = false;
    for (int i = 0; i < CONFIRM_TRIES && !ok; i++) {
        ok = xmit_once("DMSL?") == XMIT_OK;
        // A reply the meter did send but that cannot be read here (an echo, LF line
        // ends) will not read better at another speed: the search ends and says so.
        if (!ok && xmit_heard()[0]) {
            search_heard = xmit_heard();
            break;
        }
    }
    init_proc = 1;
    buff_select = 1;
    rec_trap = 3;
    return ok;
}

// Listens at each speed in turn until two complete lines arrive at one of them and
// the meter answers there.
static void search_speeds(void)
{
    search_heard = nullptr;
    rec_trap = 3;
    while (curr_baud < SPEED_COUNT && comm_ok == COMM_DOWN) {
        set_speed();
        wshow();
        uint32_t start = bios_ticks();
        for (;;) {
            if (rec_msg >= 2) break;
            int64_t left = us_until_ticks(start, SEARCH_TICKS);
            if (left <= 0) {
                link_drain();              // lines that came while we were not looking
                break;
            }
            link_pump(left);
            if (port_lost()) break;
        }
        if (port_lost()) {
            search_heard = "the port has gone away";
            curr_baud = SPEED_COUNT;
        } else if (rec_msg >= 2 && speed_confirmed()) {
            comm_ok = COMM_UP;
        } else if (search_heard) {
            curr_baud = SPEED_COUNT;
        } else {
            curr_baud++;
        }
    }
}

// Beside each COM item, the device it stands for: the window's free columns right of
// the items (from column 35 to its border) take the path, its end where it is longer.
static constexpr int DEVICE_COL = 35, DEVICE_ROOM = 63 - DEVICE_COL;

static void show_device(int row, const char *path)
{
    if (!path || !*path) return;
    char shown[DEVICE_ROOM + 1];
    size_t len = strlen(path);
    if (len <= (size_t)DEVICE_ROOM)
        snprintf(shown, sizeof shown, "%s", path);
    else
        snprintf(shown, sizeof shown, "...%s", path + len - (DEVICE_ROOM - 3));
    for (char *c = shown; *c; c++)
        if ((unsigned char)*c < ' ' || (unsigned char)*c >= 127) *c = '?';
    wprints(row, DEVICE_COL, ATTR_BROWN, shown);
}

static int pick_port(int num_ser)
{
    static const char *const items[4] = { "COM 1", "COM 2", "COM 3", "COM 4" };
    for (int i = 0; i < num_ser && i < 4; i++) {
        wmenudef(2 + i, 28, ATTR_BROWN, items[i], '1' + i, ATTR_HOT_BROWN, nullptr);
        show_device(2 + i, serial->path(i));
    }
    char blank[57];
    memset(blank, ' ', 56);
    blank[56] = 0;
    wcenters(8, ATTR_BLANK_BROWN, blank);
    wcenters(8, ATTR_BROWN, "Select the communications port to which the");
    wcenters(9, ATTR_BROWN, "METER is attached, or Escape to abort");
    int k = wmenuget(ATTR_BAR, 0, 0);
    if (k == 0) return 0;
    wcenters(9, ATTR_BLANK_BROWN, blank);
    wcenters(8, ATTR_BLANK_BROWN, blank);
    wcenters(8, ATTR_BROWN, "Establishing communications - please wait");
    return k;
}

// The failure box; `why` names the device that was tried and what went wrong with it
// (with several serial devices about, COM n alone does not say which one it was).
// Returns true when the user wants to try again.
static bool failed_box(const char *why)
{
    dispch(7);
    wopen(13, 13, 20, 67, 0, ATTR_ERROR, ATTR_ERROR);
    wcenters(1, ATTR_ERROR, "Error - Unable to establish communications");
    wgotoxy(2, 10);
    wprintf("with METER on port COM %d", comm_port + 1);
    wcenters(3, ATTR_ERROR, why);
    wcenters(4, ATTR_ERROR, "Press any key to retry or Escape to cancel");
    unsigned char k = mschar();
    wclose();
    return k != 0;
}

void init_comm(void)
{
    wopen(5, 8, 17, 72, 0, ATTR_BROWN, ATTR_BROWN);
    wtitle(" Establishing Communications ", 2, ATTR_BROWN);
    init_proc = 1;

    int num_ser = serial->ports();
    if (num_ser <= 0) {
        dispch(7);
        wopen(7, 13, 13, 67, 0, ATTR_ERROR, ATTR_ERROR);
        wcenters(1, ATTR_ERROR, "Error - No serial communications ports detected");
        wcenters(3, ATTR_ERROR, "Press any key to continue");
        waitkey();
        wclose();
    } else {
        for (;;) {
            int k = pick_port(num_ser);
            if (k == 0) break;
            comm_port = (uint16_t)(k - '1');
            rec_buff_ind = 0;
            rec_trap = 0;
            rec_msg = 0;
            curr_baud = 0;
            comm_ok = COMM_DOWN;
            buff_select = 1;
            int err = open_port();
            char why[54];
            // A port that cannot be opened cannot hear the meter at any speed: say why
            // instead of listening for 22 seconds.
            if (err == 0) {
                search_speeds();
                port_reason_text(why, sizeof why, serial->path(comm_port),
                                 search_heard ? search_heard : "no METER heard at any speed");
            } else {
                open_error_text(why, sizeof why, serial->path(comm_port), err);
            }
            if (comm_ok == COMM_UP) {
                wgotoxy(8, 5);
                // The speed's 4-character name, as " 300" for the slowest.
                char speed_name[5];
                snprintf(speed_name, sizeof speed_name, "%4d", speed_bauds[curr_baud]);
                wprintf("Communications established on port %1d at %.4s baud\n",
                        comm_port + 1, speed_name);
                delay(2000);
                break;
            }
            clean_up();
            if (!failed_box(why)) break;
        }
    }
    init_proc = 0;
    wclose();
}
