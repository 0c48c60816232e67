// The serial port on termios: raw 8N1, no flow control, DTR and RTS up, put back as
// found on closing.
#include "platform/serial/serial.h"
#include "platform/clock/clock.h"
#include "platform/term/term.h"
#include "platform/serial/ports.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static char port_paths[PORT_MAX][PORT_PATH];
static int port_count = -1;         // -1: not looked for yet

static int fd = -1;
static struct termios saved_tio;    // as found at opening
static int saved_lines;             // modem lines as found
static bool have_lines;             // false where the device has none (a pty)
static int mark_state;              // 0 plain, 1 after 0377, 2 after 0377 0

static int t_ports(void)
{
    port_count = find_ports(port_paths);
    return port_count;
}

static const char *t_path(int port)
{
    if (port_count < 0) t_ports();
    return port >= 0 && port < port_count ? port_paths[port] : "";
}

static void t_close(void)
{
    if (fd < 0) return;
    tcsetattr(fd, TCSANOW, &saved_tio);
    if (have_lines) ioctl(fd, TIOCMSET, &saved_lines);
    flock(fd, LOCK_UN);
    close(fd);
    fd = -1;
}

// The device went away (a USB adapter pulled out, the far end of a pty closed): its
// descriptor is dead for good, so it is closed; the path is opened again by the next
// t_open, where a replugged adapter appears anew. Nothing can be put back on it.
static void t_lost(void)
{
    if (fd < 0) return;
    flock(fd, LOCK_UN);
    close(fd);
    fd = -1;
}

static bool gone_errno(int e) { return e == EIO || e == ENODEV || e == ENXIO; }

// A program that ends without clean_up (an error path, a fatal signal, a hung-up
// terminal) still leaves the port as it found it. Only async-signal-safe calls.
static void restore_at_exit(void) { t_close(); }

static int t_open(int port)
{
    t_close();
    const char *p = t_path(port);
    if (!*p) return ENODEV;
    int f = open(p, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return errno;
    struct termios tio;
    if (tcgetattr(f, &tio) != 0) {
        int e = errno;
        close(f);
        return e;
    }
    // Another program that holds the port (a terminal program, a second copy of ours)
    // would take the meter's bytes away from us.
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        close(f);
        return EBUSY;
    }
    saved_tio = tio;
    have_lines = ioctl(f, TIOCMGET, &saved_lines) == 0;

    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | IGNBRK | BRKINT | ISTRIP);
    tio.c_iflag |= INPCK | PARMRK;   // bad bytes come marked, so they can be dropped
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(f, TCSANOW, &tio) != 0) {
        int e = errno;
        tcsetattr(f, TCSANOW, &saved_tio);
        flock(f, LOCK_UN);
        close(f);
        return e;
    }
    if (have_lines) {
        int up = TIOCM_DTR | TIOCM_RTS;
        ioctl(f, TIOCMBIS, &up);
    }
    fd = f;
    mark_state = 0;
    static bool registered = false;
    if (!registered) {
        atexit(restore_at_exit);
        term_atexit(restore_at_exit);
        registered = true;
    }
    return 0;
}

// The termios constant of a line speed of speed_bauds.
static speed_t termios_speed(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 2400: return B2400;
    case 1200: return B1200;
    case 300:  return B300;
    default:   return B0;
    }
}

static int t_speed(int baud_index)
{
    if (fd < 0) return EBADF;
    if (baud_index < 0 || baud_index >= SPEED_COUNT) return EINVAL;
    speed_t sp = termios_speed(speed_bauds[baud_index]);
    if (sp == B0) return EINVAL;
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) return errno;
    cfsetispeed(&tio, sp);
    cfsetospeed(&tio, sp);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
    return 0;
}

static int poll_ms(int64_t timeout_us)
{
    if (timeout_us <= 0) return 0;
    return (int)((timeout_us + 999) / 1000);
}

// The port's deadlines run on the real clock (the line is real even in a test).
static int64_t now_us(void) { return (int64_t)mono_us(); }

static int t_put(unsigned char c, int64_t timeout_us)
{
    if (fd < 0) return 0;
    int64_t end = now_us() + (timeout_us > 0 ? timeout_us : 0);
    for (;;) {
        ssize_t w = write(fd, &c, 1);
        if (w == 1) return 1;
        if (w < 0 && gone_errno(errno)) {
            t_lost();
            return 0;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return 0;
        int64_t left = end - now_us();
        if (left <= 0) return 0;
        struct pollfd pf = { fd, POLLOUT, 0 };
        int r = poll(&pf, 1, poll_ms(left));
        if (r > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            t_lost();
            return 0;
        }
    }
}

// A hang-up also counts as something to take: t_get then reads what is left and
// finds the line gone, so no caller sleeps out a wait on a dead device.
static int t_wait(int64_t timeout_us)
{
    if (fd < 0) {
        mono_sleep_us(timeout_us);
        return 0;
    }
    int64_t end = now_us() + (timeout_us > 0 ? timeout_us : 0);
    for (;;) {
        struct pollfd pf = { fd, POLLIN, 0 };
        int r = term_poll_fds(&pf, 1, poll_ms(end - now_us()));   // the window kept right
        if (r > 0) return 1;
        if (r == 0 || (r < 0 && errno != EINTR)) return 0;
        if (end - now_us() <= 0) return 0;
    }
}

// Undoes the input marking: 0377 0377 is a 0377 byte, 0377 0 c is c received with a
// framing or parity error, 0377 0 0 a break. The state carries over between reads.
static int t_get(unsigned char *buf, unsigned char *err, int cap)
{
    if (fd < 0) return -1;
    if (cap <= 0) return 0;
    unsigned char raw[512];
    int want = cap < (int)sizeof raw ? cap : (int)sizeof raw;
    ssize_t got = read(fd, raw, (size_t)want);
    if (got < 0 && gone_errno(errno)) {
        t_lost();
        return -1;
    }
    if (got == 0) {
        // Raw with VMIN 0 a read gives 0 both when nothing waits and on a hung-up line:
        // the line's poll tells which.
        struct pollfd pf = { fd, POLLIN, 0 };
        if (poll(&pf, 1, 0) > 0 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            t_lost();
            return -1;
        }
    }
    if (got <= 0) return 0;
    int n = 0;
    for (ssize_t i = 0; i < got; i++) {
        unsigned char c = raw[i];
        switch (mark_state) {
        case 0:
            if (c == 0377) { mark_state = 1; break; }
            buf[n] = c; err[n] = 0; n++;
            break;
        case 1:
            if (c == 0377) { buf[n] = c; err[n] = 0; n++; mark_state = 0; }
            else mark_state = 2;          // c is 0: an error byte follows
            break;
        default:
            buf[n] = c; err[n] = 1; n++;
            mark_state = 0;
            break;
        }
    }
    return n;
}

const SerialOps serial_termios = {
    t_ports, t_path, t_open, t_speed, t_put, t_wait, t_get, t_close,
};
