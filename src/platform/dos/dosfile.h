// dosfile.h - DOS-like file calls on POSIX.
//
// Handles are positive; failures return -1 with the errno value in dos_errno. An error
// that DOS would raise as a critical error (EIO, EROFS, ENOSPC, ENXIO, ENOMEDIUM ...)
// first goes to crit_hook with the DOS error code and device word: the hook answers 1
// to retry the call, 0 to let it fail. The errno -> DOS code mapping is one table
// (dosfile.cpp) that a test walks.
#pragma once
#include <cstddef>

extern int dos_errno;
// Critical-error hook, set by the shell at start-up (crit_error). nullptr: just fail.
extern int (*crit_hook)(int error_code, int dev_error);
// DOS critical-error code for an errno value, or -1 when DOS would not raise one.
int crit_code(int err);

int  dos_open(const char *path, int rw);     // existing file; rw 0 read only, 1 read/write
int  dos_create_new(const char *path);       // exclusive create, read/write; EEXIST if there
int  dos_open_trunc(const char *path);       // existing file, read/write, truncated
long dos_read(int h, void *buf, size_t n);   // count, or -1
long dos_write(int h, const void *buf, size_t n);
long dos_seek(int h, long off, int whence);  // new position, or -1
long dos_filelength(int h);
int  dos_close(int h);
int  dos_unlink(const char *path);

// Directory search for "*.DAT" without regard to case, names in the 8.3 form only.
struct dos_find {
    char name[13];        // "NAME.DAT" as found on disk
    void *dir;            // search state
};
int dos_findfirst(const char *pattern, dos_find *f);   // 0 found, -1 none
int dos_findnext(dos_find *f);

// Bare names (no '/') are DOS-like: "DIARY   .DAT" and "diary.dat" name one file (the
// blanks before the dot are dropped, case is ignored when the exact name is not there),
// and a new file must have an 8.3 name.

// The DOS critical-error code that a failed write (writing 1) or any other call
// (writing 0) meets for errno err, or -1 when DOS would raise none (crit_code is the
// latter).
int crit_code_for(int err, int writing);

// Safe overwrite: a new file beside `path`, in the same directory, under a name the
// listing never shows; it takes the mode of the file it is to replace. Fails with
// EACCES when `path` exists and is read-only. The temporary name goes to tmp (at least
// DOS_TMP_LEN characters). Returns the handle or -1.
constexpr int DOS_TMP_LEN = 4200;
int  dos_create_temp(const char *path, char *tmp);
int  dos_commit(int h);                            // flush to the disk: 0, or -1
// Renames tmp over path (the file already there, in its own case) and flushes the
// directory: 0, or -1 (tmp is left for the caller to remove).
int  dos_replace(const char *tmp, const char *path);

// 1 when name is a DOS 8.3 name: a base of 1-8 characters, optionally a dot and an
// extension of 1-3, no blanks, no second dot, no control or non-ASCII bytes and none of
// the characters DOS refuses in names.
int  dos_name_83(const char *name);

// 1 when handle h is a regular file, else 0. Checked on the open descriptor, not by
// name, so a name that was swapped for a FIFO or a device after it was listed is caught.
// (Every open of an existing file is made without blocking, so it returns to be checked.)
int  dos_is_file(int h);

// Test seam: when set, called before each file call with its kind and, for reads and
// writes, the byte count it is about to transfer. Returns 0 to let the call run, or an
// errno value it then fails with as if the system had reported it (critical errors
// included); for reads and writes it may lower *n first, and the call then transfers
// those bytes before it meets the error.
enum { DF_OPEN, DF_CREATE, DF_TRUNC, DF_TEMP, DF_READ, DF_WRITE, DF_SEEK, DF_LENGTH,
       DF_COMMIT, DF_REPLACE, DF_CLOSE, DF_UNLINK, DF_FIND };
extern int (*dos_fault)(int op, size_t *n);
