// sixel_encode.cpp - the display side of a large graph: a 1280 x 960 frame with a
// 250-point line, axes, ticks and labels in the built-in font, turned into sixel (and,
// for comparison, kitty chunks and a scaled-down sixel for a smaller window), the bytes
// counted and dropped. Prints the time per graph. Target for the whole graph, laying
// out and drawing included: under 50 ms.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/graphics_adapt.h"
#include "platform/graphics_display.h"

namespace {

constexpr int W = 1280, H = 960;
std::vector<unsigned char> frame(W * H);

void plot(int x, int y)
{
    if (x >= 0 && y >= 0 && x < W && y < H) frame[(size_t)y * W + x] = 1;
}

void seg(int x1, int y1, int x2, int y2)         // Bresenham
{
    int dx = abs(x2 - x1), dy = -abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// A graph as the plot draws it: axes, 250 points, 14 ticks with labels, the title.
void draw_graph()
{
    std::fill(frame.begin(), frame.end(), 0);
    int xb = W / 10, xm = W * 97 / 100, yt = H / 20, yb = 19 * yt;
    seg(xb, yb, xm, yb);
    seg(xb, yt, xb, yb);
    int px = xb, py = yb;
    for (int i = 0; i < 250; i++) {
        int x = xb + (xm - xb) * i / 249, y = yt + (int)((i * 7919L) % (yb - yt));
        if (i) seg(px, py, x, y);
        px = x;
        py = y;
    }
    for (int i = 0; i <= 6; i++) {
        int x = xb + (xm - xb) * i / 6, y = yb - (yb - yt) * i / 6;
        seg(x, yb, x, yb + H / 100);
        seg(xb, y, xb - W / 100, y);
        gr_font_draw("12/31", x - 17, H * 95 / 100 - 4, 5, seg);
        gr_font_draw("100.0", W * 5 / 100 - 17, y - 4, 5, seg);
    }
    gr_font_draw("Name:", W * 15 / 100, H * 2 / 100, 5, seg);
    gr_font_draw("JOHN Q. PATIENT          ", W * 35 / 100, H * 2 / 100, 5, seg);
    gr_font_draw("Data File:", W * 65 / 100, H * 2 / 100, 5, seg);
    gr_font_draw("Download Data", W * 80 / 100, H * 2 / 100, 5, seg);
    gr_font_draw("MG/DL", W * 4 / 100, H * 2 / 100, 5, seg);
}

size_t bytes;
void count(void *, const char *, size_t n) { bytes += n; }

double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}   // namespace

int main(void)
{
    const int runs = 40;
    std::vector<unsigned char> pix01(W * H), small(640 * 480);
    GrOut o = { count, nullptr, false };

    double draw = 0, sixel = 0, kitty = 0, scaled = 0;
    for (int r = 0; r < runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        draw_graph();
        for (size_t i = 0; i < frame.size(); i++) pix01[i] = frame[i] ? 1 : 0;
        draw += ms_since(t0);

        bytes = 0;
        t0 = std::chrono::steady_clock::now();
        if (!gr_sixel_encode(pix01.data(), W, H, &o)) {
            fprintf(stderr, "libsixel failed\n");
            return 1;
        }
        sixel += ms_since(t0);
        size_t sixel_bytes = bytes;

        bytes = 0;
        t0 = std::chrono::steady_clock::now();
        gr_kitty_encode(pix01.data(), W, H, 1, &o);
        kitty += ms_since(t0);
        size_t kitty_bytes = bytes;

        t0 = std::chrono::steady_clock::now();
        gr_scale_frame(frame.data(), W, H, small.data(), 640, 480);
        gr_sixel_encode(small.data(), 640, 480, &o);
        scaled += ms_since(t0);
        if (r == 0)
            printf("sixel %zu bytes, kitty %zu bytes for %d x %d\n", sixel_bytes, kitty_bytes, W, H);
    }
    printf("drawing a 250-point graph at %d x %d: %.2f ms\n", W, H, draw / runs);
    printf("sixel encoding: %.2f ms (drawing and encoding %.2f ms; target 50 ms)\n",
           sixel / runs, (draw + sixel) / runs);
    printf("kitty encoding: %.2f ms\n", kitty / runs);
    printf("scaled down to 640 x 480 and sixel encoded: %.2f ms\n", scaled / runs);
    return 0;
}
