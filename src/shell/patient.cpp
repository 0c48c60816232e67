// The patient name record: 25 blank-padded characters and a zero byte at the end of
// its file. The program cannot write its own executable here, so the record lives in
// its own file under the user's configuration directory.
#include "shell/patient.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock/clock.h"
#include "platform/dos/dosfile.h"
#include "platform/kit/kit.h"
#include "ui/attrs.h"

char prog_path[4096];

static const char empty_record[26] = "                         ";   // 25 blanks, zero

// mkdir -p for the directories above `path`.
static void make_parents(char *path)
{
    for (char *p = path + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = '\0';
        mkdir(path, 0700);
        *p = '/';
    }
}

// The record created and written in place, where it cannot be made whole first.
static void create_plain(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return;
    if (write(fd, empty_record, sizeof empty_record) != (ssize_t)sizeof empty_record)
        unlink(path);
    close(fd);
}

// Creates the record at `path` unless a file is there. It is written unnamed in its
// directory first and linked into place only when whole, so that a program killed
// midway leaves no empty record behind (one that no update could repair).
static void create_whole(char *path)
{
    if (access(path, F_OK) == 0)
        return;
    char *slash = strrchr(path, '/');
    *slash = '\0';
    int fd = open(path, O_TMPFILE | O_WRONLY, 0600);
    *slash = '/';
    if (fd < 0) {                            // a file system without unnamed files
        create_plain(path);
        return;
    }
    bool linked = false, taken = false;
    if (write(fd, empty_record, sizeof empty_record) == (ssize_t)sizeof empty_record) {
        char proc[64];
        snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        linked = linkat(AT_FDCWD, proc, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
        taken = !linked && errno == EEXIST;      // made meanwhile: keep it
    }
    close(fd);
    if (!linked && !taken)                       // no /proc to link through, say
        create_plain(path);
}

void find_prog_path(void)
{
    const char *base = getenv("XDG_CONFIG_HOME");
    char path[sizeof prog_path];
    int n;
    if (base && base[0] == '/') {
        n = snprintf(path, sizeof path, "%s/glymark/patient", base);
    } else {
        const char *home = getenv("HOME");
        if (!home || !home[0]) {
            struct passwd *pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "";
        }
        n = snprintf(path, sizeof path, "%s/.config/glymark/patient", home);
    }
    if (n < 0 || (size_t)n >= sizeof path) {    // no room: leave no path, nothing is read
        prog_path[0] = '\0';
        return;
    }
    memcpy(prog_path, path, (size_t)n + 1);

    // A missing record is created as a new program file would carry it: no name.
    make_parents(path);
    create_whole(path);
}

void read_pat_name(void)
{
    char rec[26];
    int h = dos_open(prog_path, 0);
    if (h <= 0)
        return;                             // pat_name keeps what it held
    long got = -1;
    if (dos_seek(h, -26, SEEK_END) >= 0)
        got = dos_read(h, rec, sizeof rec);
    dos_close(h);
    if (got != (long)sizeof rec)
        return;
    // A tail whose 26th byte is not zero is no valid record. Its first 25 bytes are
    // still taken as the name and the zero is put in place, so the name never runs
    // past the record and the next update writes a valid record back.
    rec[25] = '\0';
    memcpy(pat_name, rec, sizeof rec);
}

void update_pat_name(void)
{
    wopen(5, 15, 18, 65, 0, ATTR_DIALOG, ATTR_DIALOG);
    wtitle("  Update Patient Name  ", 2, ATTR_DIALOG);
    wcenters(2, ATTR_DIALOG, "Enter patient name and press any");
    wcenters(3, ATTR_DIALOG, "key to save, or escape to abort");
    winpdef(6, 12, pat_name, "*************************", 0, ATTR_FIELD, 1, nullptr);
    setcursz(12, 13);
    int result = winpread();
    setcursz(32, 32);
    if (result == KIT_ESCAPE) {             // nothing is written
        wclose();
        return;
    }
    bool saved = false;
    int h = dos_open(prog_path, 1);
    if (h > 0) {
        if (dos_seek(h, -26, SEEK_END) >= 0)
            saved = dos_write(h, pat_name, 26) == 26;
        if (dos_close(h) != 0)
            saved = false;
    }
    if (saved)
        wcenters(8, ATTR_DIALOG, "Patient name has been updated");
    else
        wcenters(8, ATTR_ERROR, "Eror - Patient name has not been saved");
    delay(500);
    wclose();
}
