// Writing the result as it is made: to standard output, or in place of a file, whole or
// not at all.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export.h"
#include "temp_files.h"

// What is put is written once this much has gathered.
constexpr size_t OUT_BLOCK = 1 << 16;

static int write_all(int fd, const char *p, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return -1;
        done += (size_t)w;
    }
    return 0;
}

static int fail(std::string *err, const std::string &what, int e)
{
    *err = what + ": " + strerror(e);
    return -1;
}

static bool is_stdout(const char *path)
{
    return !path || strcmp(path, "-") == 0;
}

int out_open(const char *path, out_file *o, std::string *err)
{
    *o = out_file();
    o->path = is_stdout(path) ? "standard output" : path;
    if (is_stdout(path)) {
        o->fd = STDOUT_FILENO;
        return 0;
    }
    // A link is followed, so the file it names is replaced and the link stays.
    o->target = path;
    o->exists = stat(path, &o->st) == 0;
    struct stat lst;
    if (!o->exists && lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        *err = std::string(path) + ": a symbolic link to nothing that exists";
        return -1;
    }
    if (o->exists && S_ISDIR(o->st.st_mode)) {
        *err = std::string(path) + ": a directory";
        return -1;
    }
    if (o->exists && S_ISREG(o->st.st_mode)) {
        char *real = realpath(path, nullptr);
        if (real) {
            o->target = real;
            free(real);
        }
    }
    // A device or a pipe (/dev/null, /dev/stdout) has nothing to replace: written to
    // as it is.
    if (o->exists && !S_ISREG(o->st.st_mode)) {
        o->fd = open(o->target.c_str(), O_WRONLY | O_CLOEXEC);
        return o->fd < 0 ? fail(err, path, errno) : 0;
    }

    std::string dir_buf = o->target, base_buf = o->target;
    o->dir = dirname(dir_buf.data());
    std::string base = basename(base_buf.data());
    o->tmp = o->dir + "/." + base + ".XXXXXX";
    o->fd = mkstemp(o->tmp.data());
    if (o->fd >= 0) temp_file_made(o->tmp.c_str());     // removed if a signal ends us
    if (o->fd < 0) {
        // The new file is made beside the old one: say so where the directory is there.
        int e = errno;
        struct stat dst;
        bool dir_there = stat(o->dir.c_str(), &dst) == 0;
        o->tmp.clear();
        return fail(err, dir_there ? std::string(path) + ": cannot create a file in " + o->dir
                                   : std::string(path), e);
    }
    // The mode of the file replaced, or what a new file gets under the umask.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = o->exists ? o->st.st_mode & 07777 : 0666 & ~mask;
    if (fchmod(o->fd, mode) != 0) {
        int e = errno;
        out_abort(o);
        return fail(err, path, e);
    }
    // The owner and group of the file replaced, where we may give them (else ours).
    if (o->exists && fchown(o->fd, o->st.st_uid, o->st.st_gid) != 0)
        errno = 0;
    return 0;
}

static void flush_text(out_file *o)
{
    if (o->collect || o->text.empty())
        return;
    if (!o->err && write_all(o->fd, o->text.data(), o->text.size()) != 0)
        o->err = errno;
    o->text.clear();
}

void out_put(out_file *o, const char *p, size_t n)
{
    o->text.append(p, n);
    if (o->text.size() >= OUT_BLOCK)
        flush_text(o);
}

void out_put(out_file *o, const std::string &s)
{
    out_put(o, s.data(), s.size());
}

void out_abort(out_file *o)
{
    if (o->fd >= 0 && o->fd != STDOUT_FILENO)
        close(o->fd);
    if (!o->tmp.empty()) {
        unlink(o->tmp.c_str());
        temp_file_done(o->tmp.c_str());
    }
    o->fd = -1;
    o->tmp.clear();
}

int out_close(out_file *o, std::string *err)
{
    if (o->collect)
        return 0;
    flush_text(o);
    if (o->fd == STDOUT_FILENO) {
        o->fd = -1;
        return o->err ? fail(err, "standard output", o->err) : 0;
    }
    if (o->tmp.empty()) {                       // a device or a pipe
        int e = o->err;
        if (close(o->fd) != 0 && !e)
            e = errno;
        o->fd = -1;
        return e ? fail(err, o->path, e) : 0;
    }
    if (!o->err && fsync(o->fd) != 0)
        o->err = errno;
    if (o->err) {
        int e = o->err;
        out_abort(o);
        return fail(err, o->path, e);
    }
    if (close(o->fd) != 0 || rename(o->tmp.c_str(), o->target.c_str()) != 0) {
        int e = errno;
        o->fd = -1;
        out_abort(o);
        return fail(err, o->path, e);
    }
    o->fd = -1;
    temp_file_done(o->tmp.c_str());
    o->tmp.clear();
    // The rename itself reaches the disk with the directory.
    int dfd = open(o->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 0;
}

int write_output(const char *path, const std::string &text, std::string *err)
{
    out_file o;
    if (out_open(path, &o, err) != 0)
        return -1;
    out_put(&o, text);
    return out_close(&o, err);
}
