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
