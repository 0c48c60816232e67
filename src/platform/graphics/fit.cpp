// The graph's mode and shown size for an adapter's pixel area, and the scaling down.
#include "platform/graphics/adapt.h"

int gr_fit(int area_w, int area_h, int keep_h, int *mode_w, int *mode_h, int *shown_w,
           int *shown_h)
{
    if (area_w < GR_SHOW_MIN_W || area_h < GR_SHOW_MIN_H) return -9;
    // The part kept free is ours, not the adapter's: a window that can show 640 x 348
    // gets the graph, only smaller.
    if (keep_h > 0 && keep_h < area_h) area_h -= keep_h;
    int mw = area_w < GR_MODE_MIN_W ? GR_MODE_MIN_W : area_w;
    int mh = area_h < GR_MODE_MIN_H ? GR_MODE_MIN_H : area_h;
    int sw = mw, sh = mh;
    // Scaled evenly, so the graph keeps its shape: by the tighter of the two sides.
    if (mw > area_w || mh > area_h) {
        if ((long)area_w * mh <= (long)area_h * mw) {
            sw = area_w;
            sh = (int)((long)mh * area_w / mw);
        } else {
            sh = area_h;
            sw = (int)((long)mw * area_h / mh);
        }
    }
    *mode_w = mw;
    *mode_h = mh;
    *shown_w = sw;
    *shown_h = sh;
    return 0;
}

void gr_scale_frame(const unsigned char *src, int w, int h, unsigned char *dst, int dw, int dh)
{
    for (int dy = 0; dy < dh; dy++) {
        int y0 = (int)((long)dy * h / dh), y1 = (int)((long)(dy + 1) * h / dh);
        if (y1 <= y0) y1 = y0 + 1;
        for (int dx = 0; dx < dw; dx++) {
            int x0 = (int)((long)dx * w / dw), x1 = (int)((long)(dx + 1) * w / dw);
            if (x1 <= x0) x1 = x0 + 1;
            unsigned char ink = 0;
            for (int y = y0; y < y1 && !ink; y++)
                for (int x = x0; x < x1; x++)
                    if (src[(long)y * w + x]) {
                        ink = 1;
                        break;
                    }
            dst[(long)dy * dw + dx] = ink;
        }
    }
}
