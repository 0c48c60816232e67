// A printer device (/dev/usb/lp*, /dev/lp*): bytes written to it, status from
// LPGETSTATUS.
#include "platform/printer/printer_int.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock/clock.h"

static PrnOut out = { -1, 0, false, false, 0, {} };
static bool not_device;          // the path names something that is no printer device
static int open_errno;           // why the last open failed
static bool looked;              // a status look is kept in `seen`
static uint64_t looked_us;
static unsigned char seen;
static const char *reason = "";  // why the last look found a fault

unsigned char lp_status_bits(int raw)
{
    return (unsigned char)((raw & 0xF8) ^ (PRN_IOERR | PRN_ACK));
}

// Opens prn_path for writing without waiting. Only a character device is taken: a
// setting that names a regular file must not overwrite it (file:PATH appends instead).
static void open_device(void)
{
    not_device = false;
    out.fd = open(prn_path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out.fd < 0) {
        open_errno = errno;
        return;
    }
    struct stat st;
    if (fstat(out.fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        close(out.fd);
        out.fd = -1;
        not_device = true;
    }
}

// Asks the device, or answers from the last look when it was made recently.
static unsigned char look(void)
{
    uint64_t now = clock_us();
    if (looked && now - looked_us < PRN_LOOK_US)
        return seen;
    looked = true;
    looked_us = now;
    if (out.fd < 0)
        open_device();
    if (out.fd < 0) {
        // Gone or switched off (a USB printer's node vanishes with it) is a time-out;
        // a path we may not or cannot print to is an I/O error.
        bool refused = not_device || open_errno == EACCES || open_errno == EPERM;
        seen = refused ? PRN_IOERR : PRN_TIMEOUT;
        reason = not_device ? "not a printer device"
                 : refused  ? "permission denied"
                 : open_errno == ENOENT || open_errno == ENODEV || open_errno == ENXIO
                     ? "not connected"
                     : "cannot be opened";
        return seen;
    }
    prn_lookups++;
    int raw = 0;
    if (ioctl(out.fd, LPGETSTATUS, &raw) == 0) {
        seen = lp_status_bits(raw);
        reason = prn_bits_reason(seen);
    } else if (errno == ENOTTY || errno == EINVAL) {
        seen = PRN_READY;                // a device without a printer status
    } else {                             // unplugged while open: look afresh next time
        close(out.fd);
        out.fd = -1;
        out.len = 0;
        seen = PRN_TIMEOUT;
        reason = "not connected";
    }
    return seen;
}

static unsigned char dev_status(void)
{
    out_push(&out);
    unsigned char st = look();
    if (out.failed) {
        st |= PRN_IOERR;
        reason = "write failed";
    }
    if (out.len >= PRN_OUT_CAP) {        // it takes nothing: busy as far as we can tell
        st = (unsigned char)((st | PRN_TIMEOUT) & ~PRN_NOTBUSY);
        reason = "not taking data";
    }
    return st;
}

static unsigned char dev_init(void)
{
    out_close(&out);
    out.failed = false;
    looked = false;
    reason = "";
    out.behind = true;                   // the first character goes at once
    open_device();
    return dev_status();
}

static unsigned char dev_put(int ch)
{
    out_put(&out, (unsigned char)ch);
    return dev_status();
}

static void dev_finish(void)
{
    out_close(&out);
}

static int dev_pending(int64_t wait_us) { return out_send(&out, wait_us); }

static void dev_why(char *out_text, int cap) { prn_why_text(out_text, cap, prn_path, reason); }

const PrinterOps printer_device = { dev_init, dev_put, dev_status, dev_finish, dev_pending,
                                    dev_why, nullptr, nullptr };

bool find_printer_device(void)
{
    static const char *const forms[] = { "/dev/usb/lp%d", "/dev/lp%d" };
    for (const char *form : forms) {
        for (int n = 0; n < 16; n++) {
            snprintf(prn_path, sizeof prn_path, form, n);
            struct stat st;
            if (stat(prn_path, &st) == 0 && S_ISCHR(st.st_mode))
                return true;
        }
    }
    prn_path[0] = 0;
    return false;
}
