// The PNG adapter (png:PATH): the finished graph kept in a file, 8-bit palette, black
// background, white ink. The file is written whole or not at all: the picture goes to
// a new file beside it, which is then renamed into its place. A symbolic link there is
// refused, not followed, and only a regular file is replaced.
#include <png.h>

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"
#include "platform/graphics/graphics.h"

namespace {

struct Sink {
    bool (*put)(void *ctx, const unsigned char *data, size_t n);
    void *ctx;
    bool failed;
};

void sink_write(png_structp png, png_bytep data, png_size_t n)
{
    Sink *s = (Sink *)png_get_io_ptr(png);
    if (!s->failed && !s->put(s->ctx, data, n)) s->failed = true;
}

void sink_flush(png_structp) {}

bool put_fd(void *ctx, const unsigned char *data, size_t n)
{
    int fd = *(int *)ctx;
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= (size_t)w;
    }
    return true;
}

char png_path[4096];                 // the open adapter's file

bool probe(GrProbe *, bool, GrArea *a)
{
    *a = { GR_MODE_MIN_W, GR_MODE_MIN_H, 0 };
    return true;
}

// The path is checked now and a blank picture written, so a file that takes no
// picture (a full disk, a directory not ours, a file of the kernel's) fails here,
// where its box can still say so, not silently when the graph is done.
int open_png(const char *arg, int w, int h)
{
    if (!arg || !*arg || strlen(arg) >= sizeof png_path) return grError;
    if (!gr_png_path_ok(arg)) return grError;
    strcpy(png_path, arg);
    unsigned char *blank = (unsigned char *)calloc((size_t)w * h, 1);
    if (!blank) return grNoLoadMem;
    bool ok = gr_png_write(png_path, blank, w, h);
    free(blank);
    return ok ? 0 : grError;
}

bool show(const unsigned char *pix01, int w, int h, bool)
{
    return gr_png_write(png_path, pix01, w, h);
}

void close_png(void) {}

}   // namespace

bool gr_png_encode(const unsigned char *pix, int w, int h,
                   bool (*put)(void *ctx, const unsigned char *data, size_t n), void *ctx)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    static unsigned char *row;       // one row of 0/1 indices, grown as modes need
    static int row_cap;
    if (row_cap < w) {
        unsigned char *grown = (unsigned char *)realloc(row, (size_t)w);
        if (!grown) {                 // no memory: no picture
            png_destroy_write_struct(&png, &info);
            return false;
        }
        row = grown;
        row_cap = w;
    }
    Sink sink = { put, ctx, false };
    if (setjmp(png_jmpbuf(png))) {   // libpng's way of reporting a failure
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, sink_write, sink_flush);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = { { 0, 0, 0 }, { 255, 255, 255 } };
    png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    for (int y = 0; y < h && !sink.failed; y++) {
        const unsigned char *src = pix + (long)y * w;
        for (int x = 0; x < w; x++) row[x] = src[x] ? 1 : 0;
        png_write_row(png, row);
    }
    if (!sink.failed) png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !sink.failed;
}

bool gr_png_path_ok(const char *path)
{
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool gr_png_write(const char *path, const unsigned char *pix, int w, int h)
{
    if (!gr_png_path_ok(path)) return false;
    char dir_buf[4096], base_buf[4096], tmp[4096 + 16];
    if (strlen(path) >= sizeof dir_buf) return false;
    strcpy(dir_buf, path);
    strcpy(base_buf, path);
    const char *dir = dirname(dir_buf), *base = basename(base_buf);
    if (snprintf(tmp, sizeof tmp, "%s/.%s.XXXXXX", dir, base) >= (int)sizeof tmp) return false;
    int fd = mkostemp(tmp, O_CLOEXEC);
    if (fd < 0) return false;
    // The mode of the file replaced, or what a new file gets under the umask.
    struct stat st;
    mode_t mode;
    if (stat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && gr_png_encode(pix, w, h, put_fd, &fd) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // Renamed only where the file there is still one we may replace.
    ok = ok && gr_png_path_ok(path) && rename(tmp, path) == 0;
    if (!ok) unlink(tmp);
    return ok;
}

const GrAdapterOps gr_png = {
    .driver = GR_PNG, .name = "png", .takes_arg = true, .detected = false, .via_tmux = false,
    .on_terminal = false, .fixed_mode = false, .keeps_picture = true, .probe = probe,
    .open = open_png, .show = show, .close = close_png,
};
