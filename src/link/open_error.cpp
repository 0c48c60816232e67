// Reasons for a port that would not open, in one table.
#include "link/open_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Searched in order by open_error_reason; an errno value without a row gets that function's
// general fallback text.
static const struct { int err; const char *text; } reasons[] = {
    { EACCES,  "permission denied" },
    { EPERM,   "permission denied" },
    { EBUSY,   "in use by another program" },
    { ENOENT,  "no such device" },
    { ENODEV,  "no such device" },
    { ENXIO,   "device not connected" },
    { EIO,     "device not responding" },
    { ENOTTY,  "not a serial port" },
    { EINVAL,  "not a serial port" },
};

const char *open_error_reason(int err)
{
    for (const auto &r : reasons)
        if (r.err == err) return r.text;
    return "cannot be opened";
}

void open_error_text(char *out, size_t cap, const char *path, int err)
{
    port_reason_text(out, cap, path, open_error_reason(err));
}

void port_reason_text(char *out, size_t cap, const char *path, const char *why)
{
    // With cap 0, the unsigned cap - 1 below would wrap to a huge room.
    if (cap == 0) return;
    size_t room = cap - 1, wlen = strlen(why) + 3;   // " - " + reason
    // A null or empty path gives the reason alone, without the " - " separator.
    if (!path || !*path) {
        snprintf(out, cap, "%s", why);
        return;
    }
    size_t plen = strlen(path);
    if (plen + wlen > room) {
        // Three more characters go to the "..." mark. With cap 54 and a 27-character reason, room
        // is 53 and wlen 30, so a path over 23 characters keeps its last 20.
        size_t keep = room > wlen + 3 ? room - wlen - 3 : 0;
        snprintf(out, cap, "...%s - %s", path + plen - (keep < plen ? keep : plen), why);
    } else {
        snprintf(out, cap, "%s - %s", path, why);
    }
}
