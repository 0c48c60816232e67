// Writing the result: to standard output, or in place of a file, whole or not at all.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export.h"

static int write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        done += (size_t)n;
    }
    return 0;
}

static int fail(std::string *err, const std::string &what)
{
    *err = what + ": " + strerror(errno);
    return -1;
}

int write_output(const char *path, const std::string &text, std::string *err)
{
    if (!path || strcmp(path, "-") == 0) {
        if (write_all(STDOUT_FILENO, text) != 0)
            return fail(err, "standard output");
        return 0;
    }
    // A link is followed, so the file it names is replaced and the link stays.
    std::string target = path;
    struct stat st;
    bool exists = stat(path, &st) == 0;
    struct stat lst;
    if (!exists && lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        *err = std::string(path) + ": a symbolic link to nothing that exists";
        return -1;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        *err = std::string(path) + ": a directory";
        return -1;
    }
    if (exists && S_ISREG(st.st_mode)) {
        char *real = realpath(path, nullptr);
        if (real) {
            target = real;
            free(real);
        }
    }
    // A device or a pipe (/dev/null, /dev/stdout) has nothing to replace: written to
    // as it is.
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(err, std::string(path));
        int r = write_all(fd, text);
        int e = errno;
        if (close(fd) != 0 && r == 0)
            r = -1, e = errno;
        errno = e;
        return r == 0 ? 0 : fail(err, std::string(path));
    }

    std::string dir_buf = target, base_buf = target;
    std::string dir = dirname(dir_buf.data()), base = basename(base_buf.data());
    std::string tmp = dir + "/." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        // The new file is made beside the old one: say so where the directory is there.
        int e = errno;
        struct stat dst;
        bool dir_there = stat(dir.c_str(), &dst) == 0;
        errno = e;
        return fail(err, dir_there ? std::string(path) + ": cannot create a file in " + dir
                                   : std::string(path));
    }
    // The mode of the file replaced, or what a new file gets under the umask.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~mask;
    int r = fchmod(fd, mode);
    // The owner and group of the file replaced, where we may give them (else ours).
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0)
        errno = 0;
    if (r != 0 || write_all(fd, text) != 0 || fsync(fd) != 0) {
        int e = errno;
        close(fd);
        unlink(tmp.c_str());
        errno = e;
        return fail(err, std::string(path));
    }
    if (close(fd) != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        errno = e;
        return fail(err, std::string(path));
    }
    // The rename itself reaches the disk with the directory.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 0;
}
