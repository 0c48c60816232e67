// The receive rules: what happens to each byte the meter sends.
//
// There is no interrupt: whoever waits for the meter calls link_pump, which blocks in
// the port's poll() and hands each byte to new_handler, so the byte meets exactly the
// rules the interrupt handler applied.
#include "link/port.h"

#include "platform/serial/serial.h"

uint16_t comm_port;
uint16_t curr_baud;
uint8_t comm_ok;
uint8_t init_proc;

volatile uint8_t buff_select;
volatile uint16_t rec_buff_ind;
uint16_t dump_over;

namespace {

// The shortest line the meter writes in its dump is its tail: a separator and four
// hex digits before the line end. Anything shorter is noise between two lines.
constexpr uint16_t DUMP_LINE_MIN = 5;

// The dump line being received: where it began in dump_buff, how many bytes it has
// had (also those that overwrote the buffer's last byte) and its last one.
uint16_t line_start;
uint16_t line_len;
unsigned char line_last;
// Lines that came after the wanted ones, while they are being counted.
uint16_t over_len;
unsigned char over_last;

bool is_idle_end(unsigned char c) { return c == 'T' || c == 'P'; }

void put_dump(unsigned char c)
{
    uint16_t at = rec_buff_ind;
    dump_buff[at] = c;
    if (at < sizeof dump_buff - 1) rec_buff_ind = at + 1;
}

// A dump line is what ends in CR or LF: CR LF, CR alone, LF alone and CR CR LF all end
// one line, since the line ends that follow the first find an empty line, which is not
// kept. Every kept line is stored with CR LF, so the buffer reads the same whatever
// the cable did to the line ends, and a line end costs no more room than the meter's.
// A line of the meter's display (its last byte 'T' or 'P', which a dump line's hex
// digit never is) and noise too short to be a line are set aside: the buffer goes
// back to the line's start. A control byte other than CR and LF is never a byte the
// meter writes (an adapter makes a NUL of a line fault): it is left out of the line,
// and the line's checksum then tells whether it took the place of a real byte.
void dump_byte(unsigned char c)
{
    if (rec_buff_ind == 0) line_start = 0, line_len = 0;     // a new dump
    if (c != 0x0D && c != 0x0A) {
        if (c < 0x20) return;
        put_dump(c);
        line_len++;
        line_last = c;
        return;
    }
    bool keep = line_len >= DUMP_LINE_MIN && !is_idle_end(line_last);
    line_len = 0;
    if (!keep) {
        rec_buff_ind = line_start;
        return;
    }
    uint16_t cr_at = rec_buff_ind;
    put_dump(0x0D);
    if (cr_at < sizeof dump_buff - 1) put_dump(0x0A);
    line_start = rec_buff_ind;
    rec_msg = rec_msg + 1;
    if (rec_msg == rec_trap) over_len = 0;
}

// After the wanted lines nothing is stored, but the lines that still come are counted
// by the same rules (dump_over), so that a dump longer than its header announced is
// told rather than cut short in silence.
void dump_over_byte(unsigned char c)
{
    if (c != 0x0D && c != 0x0A) {
        if (c >= 0x20) over_len++, over_last = c;
        return;
    }
    if (over_len >= DUMP_LINE_MIN && !is_idle_end(over_last)) dump_over++;
    over_len = 0;
}

}  // namespace

void new_handler(unsigned char c, int err)
{
    // A byte with a framing, parity or overrun error is dropped without notice; the
    // reply then fails its checksum or times out.
    if (rec_msg >= rec_trap) {
        // Once the wanted lines are in, everything else is read and dropped.
        if (buff_select == 2 && rec_trap > 0 && !err) dump_over_byte(c);
        return;
    }
    if (err) return;
    if (buff_select != 1) {
        dump_byte(c);
        return;
    }

    uint16_t at = rec_buff_ind;
    msg_buff[at] = c;
    // An overlong line keeps overwriting the buffer's last byte, so it never runs
    // past the buffer and is still counted at its carriage return.
    if (at < sizeof msg_buff - 1) rec_buff_ind = at + 1;

    if (c != 0x0D) return;
    // The meter's own display lines end in 'T' or 'P'; they are not replies, so they
    // are forgotten - except during the speed search, where any line proves the speed.
    if (init_proc == 0 && at > 0 && is_idle_end(msg_buff[at - 1])) {
        rec_buff_ind = 0;
        return;
    }
    rec_msg = rec_msg + 1;
}

void link_pump(int64_t timeout_us)
{
    unsigned char buf[256], err[256];
    if (timeout_us > 0 && !serial->wait(timeout_us)) return;
    int n = serial->get(buf, err, sizeof buf);
    for (int i = 0; i < n; i++)
        new_handler(buf[i], err[i]);
}
