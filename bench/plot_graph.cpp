// plot_graph.cpp - time of one 250-point graph at 1280 x 960: entering graphics (the
// buffer cleared), the layout, the axes, the polyline, the ticks with their labels and
// the title, drawn into the pixel buffer through the test adapter; many runs, per-graph
// time. Target for the whole graph, its encoding for the terminal included: under 50 ms.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/graphics.h"
#include "present/plot.h"
#include "readings/dump_input.h"
#include "readings/table.h"

int main(void)
{
    constexpr int W = 1280, H = 960, N = 250;
    static int plot_save[PLOT_MAX][2];
    for (int i = 0; i < N; i++) {
        plot_save[i][1] = 40 + (i * 37) % 360;     // a jagged line over the whole scale
        char label[8];
        snprintf(label, sizeof label, "%02d/%02d", 1 + i / 28 % 12, 1 + i % 28);
        memcpy(dump_buff + PLOT_LABEL * i, label, PLOT_LABEL);
    }
    memset(header, ' ', HDR_TEXT);
    memcpy(header + 45, "JANE DOE", 8);
    header[HDR_UNITS] = 'G';
    buff_status = 1;

    graphics_test(true, W, H);
    const int runs = 200;
    double draw_ms = 0;
    for (int r = 0; r < runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        int driver = 0, mode = 0;
        initgraph(&driver, &mode, "");
        PlotLayout L;
        plot_layout(getmaxx(), getmaxy(), N, 40, 400, &L);
        plot_draw(L, N, plot_save, 40, 400);
        auto t1 = std::chrono::steady_clock::now();
        draw_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (driver <= 0) {
            fprintf(stderr, "the test adapter did not enter graphics (%d)\n", driver);
            return 1;
        }
        closegraph();
    }
    draw_ms /= runs;

    int w, h, ink = 0;
    const unsigned char *pix = graphics_pixels(&w, &h);
    for (int i = 0; i < w * h; i++)
        ink += pix[i] != 0;

    // The sixel encoding of the finished buffer is timed here once the display
    // adapters are in: encode `pix` (w x h) as the sixel adapter sends it, add its time
    // to draw_ms, and report both.
    double encode_ms = 0;

    double total = draw_ms + encode_ms;
    printf("plot graph, %d points at %d x %d: layout and drawing %.3f ms per graph over %d "
           "graphs (%d pixels inked)\n", N, W, H, draw_ms, runs, ink);
    printf("sixel encoding: not measured yet; total %.3f ms (target < 50 ms)\n", total);
    return total < 50.0 ? 0 : 1;
}
