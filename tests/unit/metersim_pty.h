// metersim_pty.h - the program's side of the simulator's pseudo-terminal, for the tests
// that run the metersim binary.
#pragma once
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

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

// Starts the simulator `bin` with `args`, its standard error going to err_fd (-1: this
// process's), and reads the port path it prints first into *port. Its standard output
// stays open in *out_fd. Returns its pid, or -1.
inline pid_t start_metersim(const char *bin, const std::vector<const char *> &args, int err_fd,
                            std::string *port, int *out_fd)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (err_fd >= 0) dup2(err_fd, 2);
        close(out[0]);
        std::vector<const char *> argv = {bin};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(nullptr);
        execv(bin, (char *const *)argv.data());
        _exit(127);
    }
    close(out[1]);
    port->clear();
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') *port += c;
    *out_fd = out[0];
    return pid;
}
