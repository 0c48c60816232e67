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

void new_handler(unsigned char c, int err)
{
    // Once the wanted lines are in, everything else is read and dropped.
    if (rec_msg >= rec_trap) return;
    // A byte with a framing, parity or overrun error is dropped without notice; the
    // reply then fails its checksum or times out.
    if (err) return;

    unsigned char *buf = buff_select == 1 ? msg_buff : dump_buff;
    uint16_t last = buff_select == 1 ? sizeof msg_buff - 1 : sizeof dump_buff - 1;
    uint16_t at = rec_buff_ind;
    buf[at] = c;
    // An overlong line keeps overwriting the buffer's last byte, so it never runs
    // past the buffer and is still counted at its carriage return.
    if (at < last) rec_buff_ind = at + 1;

    if (c != 0x0D) return;
    // The meter's own display lines end in 'T' or 'P'; they are not replies, so they
    // are forgotten - except during the speed search, where any line proves the
    // speed, and in the dump, where they are data.
    if (buff_select == 1 && init_proc == 0 && at > 0 &&
        (buf[at - 1] == 'T' || buf[at - 1] == 'P')) {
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
