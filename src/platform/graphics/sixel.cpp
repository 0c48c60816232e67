// The sixel encoding of a two-colour picture, through libsixel.
#include <sixel.h>

#include "platform/graphics/adapt.h"

namespace {

// libsixel hands its output over in pieces; the sequence is wrapped as one for tmux.
int sixel_write(char *data, int size, void *priv)
{
    gr_seq_put((GrOut *)priv, data, (size_t)size);
    return 0;
}

}   // namespace

bool gr_sixel_encode(const unsigned char *pix01, int w, int h, GrOut *o)
{
    sixel_output_t *output = nullptr;
    sixel_dither_t *dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, sixel_write, o, nullptr))) return false;
    if (SIXEL_FAILED(sixel_dither_new(&dither, 2, nullptr))) {
        sixel_output_unref(output);
        return false;
    }
    unsigned char palette[6] = { 0, 0, 0, 255, 255, 255 };    // 0 background, 1 ink
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    gr_seq_begin(o);
    SIXELSTATUS st = sixel_encode(const_cast<unsigned char *>(pix01), w, h, 1, dither, output);
    gr_seq_end(o);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    return SIXEL_SUCCEEDED(st);
}
