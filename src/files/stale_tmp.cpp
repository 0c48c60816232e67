// Removing the temporary files that a save killed half-way left behind.
#include "files/files_local.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The process id in a name of the form dos_create_temp gives its files,
// ".glymark-<pid>-<n>.tmp", or 0 when the name is not of that form.
static long tmp_owner(const char *name)
{
    static const char head[] = ".glymark-", tail[] = ".tmp";
    if (strncmp(name, head, sizeof head - 1) != 0)
        return 0;
    const char *p = name + sizeof head - 1;
    char *end;
    if (*p < '1' || *p > '9')
        return 0;
    errno = 0;
    long pid = strtol(p, &end, 10);
    if (errno || pid <= 0 || pid > INT_MAX || *end != '-')
        return 0;
    p = end + 1;
    if (*p < '0' || *p > '9')
        return 0;
    while (*p >= '0' && *p <= '9')
        p++;
    return strcmp(p, tail) == 0 ? pid : 0;
}

void remove_stale_tmp(void)
{
    DIR *d = opendir(".");
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        long pid = tmp_owner(e->d_name);
        if (pid == 0 || pid == (long)getpid())
            continue;
        // Only a process that no longer runs has left its file for good; one that runs
        // (or that we may not signal) may be saving right now.
        if (kill((pid_t)pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}
