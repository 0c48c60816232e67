// Opening the chosen port, setting its speed, and putting it back as found.
#include "link/port.h"

#include "platform/serial/serial.h"

int open_port(void)
{
    return serial->open(comm_port);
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
}
