// metersim_pty.h - the program's side of the simulator's pseudo-terminal, for the tests
// that run the metersim binary.
#pragma once
#include <fcntl.h>
#include <string>
#include <termios.h>

// Opens the slave side raw at 9600 baud, non-blocking; -1 when it cannot be opened.
inline int open_slave(const std::string &path)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct termios t;
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}
