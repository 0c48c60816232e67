// plot_graph.cpp - time of one 250-point graph at 1280 x 960: entering graphics (the
// buffer cleared), the layout, the axes, the polyline, the ticks with their labels and
// the title, drawn into the pixel buffer through the test adapter, then the finished
// buffer encoded as the sixel adapter sends it (kitty and a scaled-down sixel for
// comparison; the bytes counted, not sent). Targets: drawing and sixel under 50 ms; the
// kitty payload (a PNG in base64 chunks) at most 1.2 times the sixel payload.
#include "bench_report.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics_record.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/adapt.h"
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
    buff_status = BUFF_DOWNLOADED;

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

    // The finished buffer as each adapter would send it.
    static size_t bytes;
    GrOut out = { [](void *, const char *, size_t n) { bytes += n; }, nullptr, false };
    std::vector<unsigned char> small(640 * 480);
    const int enc_runs = 40;
    double sixel_ms = 0, kitty_ms = 0, scaled_ms = 0;
    size_t sixel_bytes = 0, kitty_bytes = 0;
    for (int r = 0; r < enc_runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        bytes = 0;
        if (!gr_sixel_encode(pix, w, h, &out)) {
            fprintf(stderr, "libsixel failed\n");
            return 1;
        }
        sixel_bytes = bytes;
        auto t1 = std::chrono::steady_clock::now();
        bytes = 0;
        gr_kitty_encode(pix, w, h, 1, &out);
        kitty_bytes = bytes;
        auto t2 = std::chrono::steady_clock::now();
        gr_scale_frame(pix, w, h, small.data(), 640, 480);
        gr_sixel_encode(small.data(), 640, 480, &out);
        auto t3 = std::chrono::steady_clock::now();
        sixel_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        kitty_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        scaled_ms += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    double encode_ms = sixel_ms / enc_runs;

    double total = draw_ms + encode_ms;
    printf("plot graph, %d points at %d x %d: layout and drawing %.3f ms per graph over %d "
           "graphs (%d pixels inked)\n", N, W, H, draw_ms, runs, ink);
    printf("sixel encoding %.3f ms (%zu bytes); drawing and sixel %.3f ms (target < 50 ms)\n",
           encode_ms, sixel_bytes, total);
    printf("kitty encoding %.3f ms (%zu bytes); scaled to 640 x 480 and sixel %.3f ms\n",
           kitty_ms / enc_runs, kitty_bytes, scaled_ms / enc_runs);
    double ratio = (double)kitty_bytes / (double)sixel_bytes;
    printf("kitty payload / sixel payload: %.3f (target <= 1.2)\n", ratio);
    bench_report("plot_graph: drawing and sixel", 50, total, "ms", true);
    bench_report("plot_graph: kitty payload / sixel payload", 1.2, ratio, "x", true);
    return bench_exit();
}
