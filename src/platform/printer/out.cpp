// Buffered output of a printout to a device or a file.
#include "platform/printer/printer_int.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "platform/clock/clock.h"

bool out_drain(PrnOut *o, int64_t wait_us)
{
    if (o->fd < 0) {
        o->len = 0;
        return true;
    }
    uint64_t end = clock_us() + (uint64_t)(wait_us > 0 ? wait_us : 0);
    while (o->len > 0) {
        ssize_t n = write(o->fd, o->buf, (size_t)o->len);
        if (n > 0) {
            memmove(o->buf, o->buf + n, (size_t)(o->len - n));
            o->len -= (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {      // the device went away or the disk is full
            o->failed = true;
            o->len = 0;
            return true;
        }
        // The device takes no more for now: wait for room, up to the deadline.
        uint64_t now = clock_us();
        if (now >= end)
            return false;
        struct pollfd p = { o->fd, POLLOUT, 0 };
        int ms = (int)((end - now + 999) / 1000);
        if (poll(&p, 1, ms) < 0 && errno != EINTR)
            return false;
        clock_waited_us((int64_t)ms * 1000);   // a test's clock moves with the wait
    }
    return true;
}

void out_put(PrnOut *o, unsigned char c)
{
    if (o->fd < 0)
        return;
    // A device that has taken nothing for this long makes the status read a time-out
    // before each character, so only the closing form feed can find the buffer still
    // full here; it is then lost with the printer.
    if (o->len == PRN_OUT_CAP && !out_drain(o, PRN_PUT_WAIT_US))
        return;
    o->buf[o->len++] = c;
}

void out_close(PrnOut *o)
{
    if (o->fd >= 0) {
        out_drain(o, PRN_PUT_WAIT_US);
        close(o->fd);
    }
    o->fd = -1;
    o->len = 0;
}
