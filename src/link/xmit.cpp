// One command out, one checksummed reply line in, with retries and the retry box.
#include "link/link.h"

#include "link/port.h"
#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "platform/serial/serial.h"
#include "readings/dump.h"
#include "ui/attrs.h"
#include "ui/box.h"

#include <cstring>

uint8_t xmit_stat;

static constexpr uint32_t XMIT_TICKS = 75;   // per character and for the reply line

// The wait for a reply sleeps while its bytes come in, so that a reply wakes the program
// two or three times instead of once a byte. Once a command has been answered, its
// reply's length is known (the meter's replies have fixed forms) and the next wait
// sleeps until a line that long can be in; before that it sleeps a short reply's worth
// at a time. Then it looks byte by byte, so a reply is taken about as soon as its
// carriage return has come.
static constexpr int SHORT_REPLY = 16;      // bytes of the shortest replies
struct ReplyLength { char cmd[5]; uint16_t len; };
static ReplyLength lengths[16];             // by the command's first four characters
static int length_count = 0;

static ReplyLength *length_of(const char *out_str)
{
    for (int i = 0; i < length_count; i++)
        if (strncmp(lengths[i].cmd, out_str, 4) == 0) return &lengths[i];
    return nullptr;
}

static void learn_length(const char *out_str, uint16_t len)
{
    ReplyLength *l = length_of(out_str);
    if (!l && length_count < (int)(sizeof lengths / sizeof lengths[0])) {
        l = &lengths[length_count++];
        strncpy(l->cmd, out_str, 4);
        l->cmd[4] = 0;
    }
    if (l) l->len = len;
}

// How long to let the reply's next bytes gather: until the line can be whole.
static int64_t gather_us(const char *out_str)
{
    const ReplyLength *l = length_of(out_str);
    int want = l ? l->len : SHORT_REPLY;
    int more = want - (int)rec_buff_ind;
    if (more <= 0) return 0;
    int baud = speed_bauds[curr_baud < SPEED_COUNT ? curr_baud : 0];
    return (int64_t)more * 10 * 1000000 / baud;
}

static bool stop_on_cancel = false;
static bool cancelled = false;
static uint8_t cancelled_stat = 0;

// What the line brought instead of a good reply, when it tells more than the status:
// a deviation the exchange cannot mend, named for the box that ends it (the retry box
// has 29 columns inside). Empty when there is nothing to add.
static char heard[32];

const char *xmit_heard(void) { return heard; }

static void set_heard(const char *text)
{
    strncpy(heard, text, sizeof heard - 1);
    heard[sizeof heard - 1] = 0;
}

static bool reply_has_lf(void)
{
    for (uint16_t i = 0; i < rec_buff_ind && i < sizeof msg_buff; i++)
        if (msg_buff[i] == '\n') return true;
    return false;
}

// A line that starts with the command, or with its last bytes (the echo of the first
// ones came before the receiver was armed and went with the previous exchange), and is
// a right reply (some text and its tail) once they are taken off: the line or the meter
// echoes what it hears, and the echo spoils every checksum.
static bool reply_is_echo(const char *out_str)
{
    size_t n = strlen(out_str);
    uint16_t len = rec_buff_ind < sizeof msg_buff ? rec_buff_ind : sizeof msg_buff - 1;
    for (size_t k = n; k > 0; k--) {
        const char *tail = out_str + n - k;
        if (len < k + 7 || memcmp(msg_buff, tail, k) != 0) continue;
        if (tail_cksum(msg_buff + k, (int)(len - k) - 1) == 0) return true;
    }
    return false;
}

// The reply's last six bytes are a separator, four hex digits and the carriage return
// (tail_cksum). A line too short to hold them cannot be right, and the test never reads
// outside msg_buff.
static bool reply_sum_ok(void)
{
    uint16_t len = rec_buff_ind;
    if (len > sizeof msg_buff - 1) len = sizeof msg_buff - 1;
    msg_buff[len] = 0;
    if (len < 6) return false;
    return tail_cksum(msg_buff, len - 1) == 0;
}

static void attempt(const char *out_str)
{
    xmit_stat = XMIT_OK;
    heard[0] = 0;
    // A port that went away (an adapter pulled out) is opened afresh: plugged back in,
    // it works again without a restart of the program.
    if (port_lost() && reopen_port() != 0) {
        xmit_stat = XMIT_TX_TIMEOUT;
        set_heard("the port has gone away");
        return;
    }
    for (const char *p = out_str; xmit_stat == XMIT_OK && *p; p++) {
        uint32_t start = bios_ticks();
        if (!serial->put((unsigned char)*p, us_until_ticks(start, XMIT_TICKS))) {
            xmit_stat = XMIT_TX_TIMEOUT;
            if (port_lost()) set_heard("the port has gone away");
            break;
        }
        if (p[1] == 0) {
            // What came before the command belongs to the previous exchange.
            link_drain();
            if (out_str[0] && out_str[1] && out_str[2] == 'P') {
                buff_select = 2;
                rec_trap = DUMP_LINES_MAX; // the dump's header and up to 250 readings
            } else {
                buff_select = 1;
                rec_trap = 1;
            }
            rec_msg = 0;
            rec_buff_ind = 0;
        }
    }
    if (xmit_stat != XMIT_OK) return;

    uint32_t start = bios_ticks();
    bool lf_seen = false;
    for (;;) {
        if (rec_msg != 0) break;
        int64_t left = us_until_ticks(start, XMIT_TICKS);
        if (left <= 0) {
            // The deadline may have passed while the program was not running (stopped,
            // a loaded machine): what came meanwhile is in the port, not yet looked at.
            link_drain();
            break;
        }
        link_pump(left);
        if (port_lost()) break;
        if (rec_msg == 0 && buff_select == 1 && reply_has_lf()) lf_seen = true;
        if (rec_msg == 0 && rec_buff_ind > 0) {
            int64_t gather = gather_us(out_str);
            left = us_until_ticks(start, XMIT_TICKS);
            nap_us(left < gather ? left : gather);
        }
    }
    if (rec_msg == 0) {
        xmit_stat = XMIT_RX_TIMEOUT;
        if (port_lost()) set_heard("the port has gone away");
        else if (lf_seen) set_heard("replies end in LF, not CR");
        return;
    }
    if (buff_select == 1 && !reply_sum_ok()) {
        xmit_stat = XMIT_CHECKSUM;
        if (reply_is_echo(out_str)) set_heard("commands are echoed back");
    } else if (buff_select == 1) {
        learn_length(out_str, rec_buff_ind);
    }
}

uint8_t xmit_str(const char *out_str)
{
    static const char *const texts[4] = {
        "", "Transmit timeout", "Receive timeout", "Checksum error",
    };
    if (stop_on_cancel && cancelled)
        return xmit_stat = cancelled_stat;
    for (;;) {
        wshow();                // show what the caller wrote before the wait
        for (int left = 3; left > 0; left--) {
            attempt(out_str);
            if (xmit_stat == XMIT_OK) return XMIT_OK;
        }
        // Row 2 says what was heard, when the line told more than the status.
        if (msg_box(8, 25, 15, 55, ATTR_ERROR, true,
                    { { 1, texts[xmit_stat] }, { 2, heard[0] ? heard : nullptr },
                      { 3, "Hit any key to retry," }, { 4, "or Escape to cancel" } }) == 0) {
            if (stop_on_cancel) {
                cancelled = true;
                cancelled_stat = xmit_stat;
            }
            // The link failed and the user gave up: the speed found may have been
            // wrong (junk that looked like the meter), or the meter went away. The next
            // choice that needs the meter searches again rather than staying locked.
            comm_ok = COMM_DOWN;
            return xmit_stat;
        }
    }
}

void xmit_stop_on_cancel(bool on)
{
    stop_on_cancel = on;
    cancelled = false;
}

bool xmit_cancelled(void)
{
    return stop_on_cancel && cancelled;
}

uint8_t xmit_once(const char *out_str)
{
    wshow();
    attempt(out_str);
    return xmit_stat;
}
