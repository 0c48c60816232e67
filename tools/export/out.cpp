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
    char *real = realpath(path, nullptr);
    struct stat st;
    bool exists = lstat(path, &st) == 0;
    if (exists && S_ISLNK(st.st_mode) && real) {
        target = real;
        exists = stat(real, &st) == 0;
    }
    free(real);
    if (exists && !S_ISREG(st.st_mode)) {
        *err = std::string(path) + ": not a regular file (use - for standard output)";
        return -1;
    }

    std::string dir_buf = target, base_buf = target;
    std::string dir = dirname(dir_buf.data()), base = basename(base_buf.data());
    std::string tmp = dir + "/." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return fail(err, std::string(path));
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
