// Refusing to write over a data file being read: the output is replaced only once it is
// complete, so a file that is both would be lost to its own export.
#include <cstdlib>
#include <cstring>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include "same_file.h"

// The path with every link followed; for one that does not exist, its directory
// followed and its name. "" when not even the directory can be followed.
static std::string resolved(const char *path)
{
    if (char *real = realpath(path, nullptr)) {
        std::string r = real;
        free(real);
        return r;
    }
    std::string dir_buf = path, base_buf = path;
    char *real_dir = realpath(dirname(dir_buf.data()), nullptr);
    if (!real_dir)
        return "";
    std::string r = std::string(real_dir) + "/" + basename(base_buf.data());
    free(real_dir);
    return r;
}

// The input at path is the output: st (valid when out_there) and out_real.
static bool same_as(const char *path, bool out_there, const struct stat &st,
                    const std::string &out_real)
{
    struct stat in;
    if (out_there && stat(path, &in) == 0)
        return S_ISREG(in.st_mode) && in.st_dev == st.st_dev && in.st_ino == st.st_ino;
    return !out_real.empty() && resolved(path) == out_real;
}

int output_is_input(const export_opts &o, std::string *err)
{
    bool to_stdout = !o.out_path || strcmp(o.out_path, "-") == 0;
    struct stat st;
    bool out_there;
    std::string out_real;
    if (to_stdout) {
        // Standard output redirected to a data file (">> V.DAT") would be written onto it.
        out_there = fstat(STDOUT_FILENO, &st) == 0;
        if (!out_there || !S_ISREG(st.st_mode))
            return 0;
    } else {
        out_there = stat(o.out_path, &st) == 0;
        if (out_there && !S_ISREG(st.st_mode))
            return 0;                   // a device or pipe replaces nothing
        out_real = resolved(o.out_path);
    }
    for (const char *in : o.files) {
        if (!same_as(in, out_there, st, out_real))
            continue;
        const char *opt = o.format == FMT_REPORT ? "--report "
                        : o.format == FMT_XLSX   ? "--xlsx "
                                                 : "-o ";
        std::string out = to_stdout ? "standard output" : opt + std::string(o.out_path);
        *err = out + " is the data file " + in + " being read; nothing written";
        return -1;
    }
    return 0;
}
