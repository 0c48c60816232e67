// Opening the chosen port, setting its speed, putting it back as found, and noticing
// that it went away.
#include "link/port.h"

#include "platform/serial/serial.h"

static bool port_is_open;     // open_port succeeded and clean_up has not run since

int open_port(void)
{
    int r = serial->open(comm_port);
    port_is_open = r == 0;
    return r;
}

// Arms the receiver: a fresh line count and index, then the new speed.
void set_speed(void)
{
    rec_buff_ind = 0;
    rec_msg = 0;
    serial->speed(curr_baud);
}

void clean_up(void)
{
    serial->close();
    port_is_open = false;
}

bool port_lost(void)
{
    unsigned char b[1], e[1];
    return port_is_open && serial->get(b, e, 0) < 0;
}

// A failed reopening leaves the port wanted open: the next attempt tries again.
int reopen_port(void)
{
    int r = serial->open(comm_port);
    if (r == 0) set_speed();
    return r;
}

void link_drain(void)
{
    // 128 reads of 256 bytes hold a full dump buffer twice over.
    for (int i = 0; i < 128 && serial->wait(0); i++)
        link_pump(0);
}
