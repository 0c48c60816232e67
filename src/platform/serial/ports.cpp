// The list of serial ports: the user's own list, else what the machine has.
#include "platform/serial/ports.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int add_path(char paths[PORT_MAX][PORT_PATH], int n, const char *p, size_t len)
{
    if (n >= PORT_MAX || len == 0 || len >= PORT_PATH) return n;
    memcpy(paths[n], p, len);
    paths[n][len] = 0;
    return n + 1;
}

// Device names in `dir` that start with one of `prefixes` (nullptr: every entry but
// dot files), sorted by name with numbers in numeric order (ttyS2 before ttyS10).
static int list_dir(const char *dir, const char *const *prefixes,
                    char names[PORT_MAX * 4][PORT_PATH])
{
    DIR *d = opendir(dir);
    if (!d) return 0;
    int n = 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        bool want = prefixes == nullptr;
        for (int i = 0; prefixes && prefixes[i]; i++)
            if (strncmp(e->d_name, prefixes[i], strlen(prefixes[i])) == 0) want = true;
        if (!want || n >= PORT_MAX * 4) continue;
        if (strlen(dir) + 1 + strlen(e->d_name) >= PORT_PATH) continue;
        strcpy(names[n], dir);
        strcat(names[n], "/");
        strcat(names[n], e->d_name);
        n++;
    }
    closedir(d);
    auto less = [](const char *a, const char *b) {
        while (*a && *b) {
            if (isdigit((unsigned char)*a) && isdigit((unsigned char)*b)) {
                char *ea, *eb;
                unsigned long x = strtoul(a, &ea, 10), y = strtoul(b, &eb, 10);
                if (x != y) return x < y;
                a = ea; b = eb;
            } else {
                if (*a != *b) return *a < *b;
                a++; b++;
            }
        }
        return *a == 0 && *b != 0;
    };
    int idx[PORT_MAX * 4];
    for (int i = 0; i < n; i++) idx[i] = i;
    std::sort(idx, idx + n, [&](int x, int y) { return less(names[x], names[y]); });
    static char tmp[PORT_MAX * 4][PORT_PATH];
    for (int i = 0; i < n; i++) memcpy(tmp[i], names[idx[i]], PORT_PATH);
    for (int i = 0; i < n; i++) memcpy(names[i], tmp[i], PORT_PATH);
    return n;
}

// A built-in port exists when its driver knows a UART behind it; the kernel lists
// ttyS0-31 whether or not there is hardware.
static bool uart_present(const char *path)
{
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct serial_struct ss;
    bool ok = ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    close(fd);
    return ok;
}

int find_ports(char paths[PORT_MAX][PORT_PATH])
{
    int n = 0;
    const char *env = getenv("GLYMARK_PORTS");
    if (env && *env) {
        for (const char *p = env; *p;) {
            const char *end = strchr(p, ':');
            size_t len = end ? (size_t)(end - p) : strlen(p);
            n = add_path(paths, n, p, len);
            if (!end) break;
            p = end + 1;
        }
        return n;
    }

    static char names[PORT_MAX * 4][PORT_PATH];
    // USB adapters: the stable by-id names when udev made them, else the raw nodes.
    int k = list_dir("/dev/serial/by-id", nullptr, names);
    if (k == 0) {
        static const char *const usb[] = { "ttyUSB", "ttyACM", nullptr };
        k = list_dir("/dev", usb, names);
    }
    for (int i = 0; i < k; i++)
        n = add_path(paths, n, names[i], strlen(names[i]));

    static const char *const builtin[] = { "ttyS", nullptr };
    k = list_dir("/dev", builtin, names);
    for (int i = 0; i < k; i++)
        if (uart_present(names[i]))
            n = add_path(paths, n, names[i], strlen(names[i]));
    return n;
}
