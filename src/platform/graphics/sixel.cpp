// The sixel adapter: the picture encoded through libsixel and sent to the terminal,
// directly or through tmux.
#include <sixel.h>

#include "platform/graphics/adapt.h"

namespace {

// libsixel hands its output over in pieces; the sequence is wrapped as one for tmux.
int sixel_write(char *data, int size, void *priv)
{
    gr_seq_put((GrOut *)priv, data, (size_t)size);
    return 0;
}

bool probe_direct(GrProbe *p, bool forced, GrArea *a)
{
    return gr_term_probe(p, forced, true, false, a);
}

bool probe_tmux(GrProbe *p, bool forced, GrArea *a)
{
    return gr_term_probe(p, forced, true, true, a);
}

// The whole picture every time: a sixel picture replaces what was there.
bool show(const unsigned char *pix01, int w, int h, bool)
{
    return gr_term_show(gr_sixel_encode, pix01, w, h);
}

void close_sixel(void) {}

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

const GrAdapterOps gr_sixel = {
    .driver = GR_SIXEL, .name = "sixel", .detected = true, .via_tmux = false,
    .on_terminal = true, .probe = probe_direct, .open = gr_term_open_direct, .show = show,
    .close = close_sixel,
};
const GrAdapterOps gr_sixel_tmux = {
    .driver = GR_SIXEL, .name = "sixel", .detected = true, .via_tmux = true,
    .on_terminal = true, .probe = probe_tmux, .open = gr_term_open_tmux, .show = show,
    .close = close_sixel,
};
