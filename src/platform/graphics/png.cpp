// The finished graph written to a PNG file: 8-bit palette, black background, white ink.
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics/adapt.h"

bool gr_png_write(const char *path, const unsigned char *pix, int w, int h)
{
    // A regular file only, opened without waiting: a FIFO put in its place cannot hang.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st;
    FILE *f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return false;
    }
    static unsigned char *row;       // one row of 0/1 indices, grown as modes need
    static int row_cap;
    if (row_cap < w) {
        unsigned char *grown = (unsigned char *)realloc(row, (size_t)w);
        if (!grown) {                 // no memory: the graph is not written
            png_destroy_write_struct(&png, &info);
            fclose(f);
            return false;
        }
        row = grown;
        row_cap = w;
    }
    if (setjmp(png_jmpbuf(png))) {   // libpng's way of reporting a failure
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = { { 0, 0, 0 }, { 255, 255, 255 } };
    png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
        const unsigned char *src = pix + (long)y * w;
        for (int x = 0; x < w; x++) row[x] = src[x] ? 1 : 0;
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}
