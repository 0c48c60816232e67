// DOS-like file calls on POSIX. Each call retries through the critical-error hook when
// it meets an error that DOS would raise as a critical error; every failure returns -1
// with the errno value in dos_errno.
#include "platform/dos/dosfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

int dos_errno;
int (*crit_hook)(int error_code, int dev_error);
int (*dos_fault)(int op, size_t *n);

// errno -> DOS critical-error code. A write that meets EIO is a write fault, any other
// call a read fault. ENOSPC is here for devices only: a regular file that fills the
// disk gives a short write count, as DOS does (see dos_write).
static const struct { int err; int code; int write_code; } crit_table[] = {
    { EROFS,       0,  0  },   // write protected
    { ENODEV,      1,  1  },   // unknown unit
    { ENXIO,       2,  2  },   // drive not ready
    { ENOMEDIUM,   2,  2  },
    { EIO,         11, 10 },   // read fault / write fault
    { EBADMSG,     4,  4  },   // data error (the file system found damaged data)
    { EUCLEAN,     4,  4  },
    { EMEDIUMTYPE, 7,  7  },   // unknown media type
    { ENOSPC,      10, 10 },   // write fault
    { EREMOTEIO,   12, 12 },   // general failure
};

int crit_code_for(int err, int writing)
{
    for (const auto &e : crit_table)
        if (e.err == err)
            return writing ? e.write_code : e.code;
    return -1;
}

int crit_code(int err)
{
    return crit_code_for(err, 0);
}

// Offers a failed call to the critical-error dialog: true when the user asks for a retry.
static bool crit_retry(int err, bool writing)
{
    int code = crit_code_for(err, writing);
    if (code < 0 || !crit_hook)
        return false;
    // Device word: a disk error (bit 15 clear), fail and retry allowed (bits 11, 12),
    // bit 8 for a write, drive C.
    int dev = 0x1800 | (writing ? 0x0100 : 0) | 2;
    return crit_hook(code, dev) == 1;
}

static int fail(int err)
{
    dos_errno = err;
    return -1;
}

static int fault(int op, size_t *n)
{
    size_t none = 0;
    return dos_fault ? dos_fault(op, n ? n : &none) : 0;
}

// How retried() treats two errors that are no critical error for DOS.
enum {
    NEXT_ON_EEXIST = 1,      // the name is taken: run the call again at once (a new name)
    FULL_DISK_FAILS = 2,     // ENOSPC / EDQUOT: fail without the dialog
};

// The retry loop of the file calls: the test seam, then the call, which returns a value
// of 0 or more, or -1 with errno set. An error that DOS would raise as a critical error
// goes to the dialog, whose "retry" runs the call again; any other error fails the call
// (-1, dos_errno set).
template <class Call>
static long retried(int op, bool writing, int how, Call call)
{
    for (;;) {
        int e = fault(op, nullptr);
        if (!e) {
            long r = call();
            if (r >= 0)
                return r;
            e = errno;
            if ((how & NEXT_ON_EEXIST) && e == EEXIST)
                continue;
        }
        if ((how & FULL_DISK_FAILS) && (e == ENOSPC || e == EDQUOT))
            return fail(e);
        if (!crit_retry(e, writing))
            return fail(e);
    }
}

// Handles are kept above 2 so that a handle is never 0 (the program's "no file"), even
// when the standard descriptors are closed.
static int lift_fd(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int hi = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int e = errno;
    close(fd);
    errno = e;
    return hi;
}

int dos_name_83(const char *name)
{
    static const char refused[] = "\"*+,/:;<=>?[\\]|";
    int base = 0, ext = -1;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        if (*p == '.') {
            if (ext >= 0)
                return 0;
            ext = 0;
            continue;
        }
        if (*p <= ' ' || *p >= 0x7F || strchr(refused, *p))
            return 0;
        if (ext >= 0)
            ext++;
        else
            base++;
    }
    return base >= 1 && base <= 8 && ext != 0 && ext <= 3;
}

// The on-disk name for a DOS-like name: a bare name loses the blanks before its dot
// (DOS pads names to 8.3, so "DIARY   .DAT" is DIARY.DAT), and when no file has that
// exact name an entry of the current directory that matches it without regard to case
// is taken. Paths with a '/' stay as they are. Returns false when the name is too long.
static bool resolve(const char *path, char *out, size_t n)
{
    size_t len = strlen(path);
    if (len >= n)
        return false;
    if (strchr(path, '/')) {
        memcpy(out, path, len + 1);
        return true;
    }
    const char *dot = strchr(path, '.');
    size_t base = dot ? (size_t)(dot - path) : len;
    while (base > 0 && path[base - 1] == ' ')
        base--;
    memcpy(out, path, base);
    strcpy(out + base, dot ? dot : "");

    struct stat st;
    if (lstat(out, &st) == 0)
        return true;
    DIR *d = opendir(".");
    if (!d)
        return true;
    while (struct dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, out) == 0 && strlen(e->d_name) < n) {
            strcpy(out, e->d_name);
            break;
        }
    }
    closedir(d);
    return true;
}

// DOS's read-only attribute: a file without any write permission bit cannot be opened
// for writing, even by root (who the kernel would let through).
static bool read_only(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
           !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

static int open_existing(const char *path, int flags, int op)
{
    char real[DOS_TMP_LEN];
    if (!resolve(path, real, sizeof real))
        return fail(ENAMETOOLONG);
    return (int)retried(op, false, 0, [&]() -> long {
        if ((flags & O_ACCMODE) != O_RDONLY && read_only(real)) {
            errno = EACCES;
            return -1;
        }
        // Without blocking: a FIFO or a terminal put where a file was listed would wait
        // in open() for a peer or a carrier. The descriptor is made blocking again for
        // the reads and writes of a file.
        int fd = lift_fd(open(real, flags | O_CLOEXEC | O_NONBLOCK));
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    });
}

int dos_open(const char *path, int rw)
{
    return open_existing(path, rw ? O_RDWR : O_RDONLY, DF_OPEN);
}

int dos_open_trunc(const char *path)
{
    return open_existing(path, O_RDWR | O_TRUNC, DF_TRUNC);
}

int dos_create_new(const char *path)
{
    char real[DOS_TMP_LEN];
    if (!resolve(path, real, sizeof real))
        return fail(ENAMETOOLONG);
    if (!strchr(path, '/') && !dos_name_83(real))
        return fail(EINVAL);                 // DOS refuses such a name
    // No room for a new entry is a full directory to DOS: an error, not a critical one.
    return (int)retried(DF_CREATE, true, FULL_DISK_FAILS, [&]() -> long {
        // resolve() found a file that differs only in case: to DOS it is this file.
        struct stat st;
        if (lstat(real, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return lift_fd(open(real, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    });
}

// The file that replaces another keeps its owner, group and permission bits: the owner
// and group where the process may set them (root may; others may give their own groups),
// the bits in any case, set last because a change of owner clears set-id bits.
static void keep_owner(int fd, const struct stat &st)
{
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, (uid_t)-1, st.st_gid) != 0) {
        // Not allowed: the new file stays the process's own.
    }
    fchmod(fd, st.st_mode & 07777);
}

int dos_create_temp(const char *path, char *tmp)
{
    char real[DOS_TMP_LEN];
    if (!resolve(path, real, sizeof real))
        return fail(ENAMETOOLONG);
    // Same directory as the target, so the final rename never crosses file systems; the
    // leading dot and the dash keep it out of the *.DAT listing.
    const char *slash = strrchr(real, '/');
    int dirlen = slash ? (int)(slash - real + 1) : 0;
    struct stat st;
    bool exists = stat(real, &st) == 0;
    if (exists && read_only(real))
        return fail(EACCES);
    static unsigned serial;
    // A name taken by a leftover of an earlier run: the next name.
    return (int)retried(DF_TEMP, true, NEXT_ON_EEXIST | FULL_DISK_FAILS, [&]() -> long {
        snprintf(tmp, DOS_TMP_LEN, "%.*s.glymark-%d-%u.tmp", dirlen, real, (int)getpid(),
                 serial++);
        int fd = lift_fd(open(tmp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd >= 0 && exists)
            keep_owner(fd, st);
        return fd;
    });
}

static bool regular(int h)
{
    struct stat st;
    return fstat(h, &st) == 0 && S_ISREG(st.st_mode);
}

// The loop of reads and writes: chunk after chunk until n bytes have moved (or, for a
// read, the end of the file), under the test seam; an interrupted call goes on, a
// critical error goes to the dialog, whose "retry" goes on from where it stopped.
static long transfer(int h, char *buf, size_t n, bool writing)
{
    size_t done = 0;
    while (done < n) {
        size_t want = n - done, allow = want;
        int e = fault(writing ? DF_WRITE : DF_READ, &allow);
        if (allow > want)
            allow = want;
        ssize_t r = 0;
        if (!e || allow > 0) {
            size_t len = e ? allow : want;
            r = writing ? write(h, buf + done, len) : read(h, buf + done, len);
            if (r < 0)
                e = errno;
        }
        if (r > 0)
            done += (size_t)r;
        if (!e) {
            if (r == 0 && !writing)
                break;                       // end of file
            continue;
        }
        if (e == EINTR)
            continue;
        // A full disk is no hardware error to DOS: the write reports what it wrote.
        if (writing && (e == ENOSPC || e == EDQUOT) && regular(h)) {
            dos_errno = e;
            return (long)done;
        }
        if (crit_retry(e, writing))
            continue;
        return fail(e);
    }
    return (long)done;
}

long dos_read(int h, void *buf, size_t n)
{
    return transfer(h, static_cast<char *>(buf), n, false);
}

long dos_write(int h, const void *buf, size_t n)
{
    // write() only reads from the buffer; the loop is shared with reading.
    return transfer(h, const_cast<char *>(static_cast<const char *>(buf)), n, true);
}

long dos_seek(int h, long off, int whence)
{
    return retried(DF_SEEK, false, 0, [&]() -> long { return (long)lseek(h, off, whence); });
}

long dos_filelength(int h)
{
    return retried(DF_LENGTH, false, 0, [&]() -> long {
        struct stat st;
        return fstat(h, &st) == 0 ? (long)st.st_size : -1;
    });
}

int dos_commit(int h)
{
    // A full disk found only when the data reaches it is no hardware error either.
    return (int)retried(DF_COMMIT, true, FULL_DISK_FAILS, [&]() -> long { return fsync(h); });
}

int dos_close(int h)
{
    int e = fault(DF_CLOSE, nullptr);
    if (e) {
        close(h);
        return fail(e);
    }
    // close() is not retried: the descriptor is gone whatever it reports.
    if (close(h) != 0)
        return fail(errno);
    return 0;
}

int dos_unlink(const char *path)
{
    char real[DOS_TMP_LEN];
    if (!resolve(path, real, sizeof real))
        return fail(ENAMETOOLONG);
    return (int)retried(DF_UNLINK, true, 0, [&]() -> long { return unlink(real); });
}

int dos_replace(const char *tmp, const char *path)
{
    char real[DOS_TMP_LEN];
    if (!resolve(path, real, sizeof real))
        return fail(ENAMETOOLONG);
    if (retried(DF_REPLACE, true, 0, [&]() -> long { return rename(tmp, real); }) < 0)
        return -1;
    // The rename itself must reach the disk, or a crash could bring the old file back.
    const char *slash = strrchr(real, '/');
    char dir[DOS_TMP_LEN];
    snprintf(dir, sizeof dir, "%.*s", slash ? (int)(slash - real + 1) : 1, slash ? real : ".");
    int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        close(d);
    }
    return 0;
}
