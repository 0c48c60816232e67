// The graph's mode and shown size for an adapter's pixel area, and the scaling down.
#include "platform/graphics/adapt.h"
#include "platform/graphics/graphics.h"

int gr_fit(int area_w, int area_h, int keep_h, int *mode_w, int *mode_h, int *shown_w,
           int *shown_h)
{
    if (area_w < GR_SHOW_MIN_W || area_h < GR_SHOW_MIN_H) return grTooSmall;
    // The part kept free is ours, not the adapter's: a window that can show 640 x 348
    // gets the graph, only smaller.
    if (keep_h > 0 && keep_h < area_h) area_h -= keep_h;
    // A larger area gets a mode of at most GR_MODE_MAX a side, of the area's shape, and
    // shown as it is: the buffers are sized from this, never from the answer itself.
    long mw = area_w, mh = area_h;
    if (mw > GR_MODE_MAX || mh > GR_MODE_MAX) {
        if (mw >= mh) {
            mh = mh * GR_MODE_MAX / mw;
            mw = GR_MODE_MAX;
        } else {
            mw = mw * GR_MODE_MAX / mh;
            mh = GR_MODE_MAX;
        }
    }
    mh -= mh % 20;                   // the date labels clear of the axis
    if (mw < GR_MODE_MIN_W) mw = GR_MODE_MIN_W;
    if (mh < GR_MODE_MIN_H) mh = GR_MODE_MIN_H;
    long sw = mw, sh = mh;
    // Scaled evenly, so the graph keeps its shape: by the tighter of the two sides.
    if (mw > area_w || mh > area_h) {
        if ((long)area_w * mh <= (long)area_h * mw) {
            sw = area_w;
            sh = mh * area_w / mw;
        } else {
            sh = area_h;
            sw = mw * area_h / mh;
        }
    }
    *mode_w = (int)mw;
    *mode_h = (int)mh;
    *shown_w = (int)sw;
    *shown_h = (int)sh;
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
