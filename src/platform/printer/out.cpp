// Buffered output of a printout to a device or a file.
#include "platform/printer/printer_int.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "platform/clock/clock.h"

// One pass of writes without waiting; true when some bytes went.
static bool write_some(PrnOut *o)
{
    bool went = false;
    while (o->len > 0) {
        ssize_t n = write(o->fd, o->buf, (size_t)o->len);
        if (n > 0) {
            memmove(o->buf, o->buf + n, (size_t)(o->len - n));
            o->len -= (int)n;
            went = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {      // the device went away or the disk is full
            o->failed = true;
            o->len = 0;
        }
        break;                               // it takes no more for now
    }
    o->wrote_us = clock_us();
    o->behind = o->len > 0;
    return went;
}

void out_push(PrnOut *o)
{
    if (o->fd < 0 || o->len == 0)
        return;
    if (o->len >= PRN_OUT_CAP || o->behind || clock_us() - o->wrote_us >= PRN_LOOK_US)
        write_some(o);
}

int out_send(PrnOut *o, int64_t wait_us)
{
    if (o->fd < 0) {
        o->len = 0;
        return 0;
    }
    if (write_some(o) || o->len == 0 || wait_us <= 0)
        return o->len;
    // Nothing went: wait for room, up to the deadline, and try once more.
    struct pollfd p = { o->fd, POLLOUT, 0 };
    int ms = (int)((wait_us + 999) / 1000);
    if (poll(&p, 1, ms) == 0)
        clock_waited_us(wait_us);            // a test's clock moves with the wait
    write_some(o);
    return o->len;
}

void out_put(PrnOut *o, unsigned char c)
{
    if (o->fd < 0)
        return;
    if (o->len == (int)sizeof o->buf)
        write_some(o);
    if (o->len == (int)sizeof o->buf) {      // cannot happen (see printer_int.h)
        o->failed = true;
        return;
    }
    o->buf[o->len++] = c;
}

void out_close(PrnOut *o)
{
    if (o->fd >= 0) {
        write_some(o);
        close(o->fd);
    }
    o->fd = -1;
    o->len = 0;
    o->behind = false;
}
