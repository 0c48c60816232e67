// Detection: the terminal's recorded answers, forcing, the choice of adapter, the area
// and the mode with its scaling down; and that answers never become keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"
#include "platform/graphics/graphics.h"
#include "present/plot.h"
#include "platform/term/keys.h"

namespace {

// xterm -ti vt340 in an 80 x 25 window of 10 x 20 cells, as it answered the queries.
const std::string XTERM_VT340 = "\033[?2;0;800;500S\033[?63;1;2;4;6;9;15;16;22;28c";

struct AnswerCase {
    const char *name;
    std::string bytes;
    bool da, sixel, kitty;
    int geo_w, geo_h;
    std::string keys;
};

const AnswerCase answer_cases[] = {
    { "xterm vt340: sixel and its geometry", XTERM_VT340, true, true, false, 800, 500, "" },
    { "attributes without 4", "\033[?62;1;6;22c", true, false, false, 0, 0, "" },
    { "a VT100: 1 is its class, 2 no sixel", "\033[?1;2c", true, false, false, 0, 0, "" },
    { "a 4 as the class is no feature", "\033[?4;6c", true, false, false, 0, 0, "" },
    { "kitty OK", "\033_Gi=31;OK\033\\\033[?62;52c", true, false, true, 0, 0, "" },
    { "kitty error", "\033_Gi=31;ENOENT:no such image\033\\\033[?62;c", true, false, false,
      0, 0, "" },
    { "kitty OK for another image", "\033_Gi=7;OK\033\\\033[?62c", true, false, false, 0, 0,
      "" },
    { "geometry refused", "\033[?2;3;0S\033[?64;4c", true, true, false, 0, 0, "" },
    { "no answer", "", false, false, false, 0, 0, "" },
    { "keys typed meanwhile stay keys", "a\033[A\033[?2;0;1024;768S\r\033[?65;4cx",
      true, true, false, 1024, 768, "a\033[A\rx" },
    { "an answer cut short is dropped", "q\033[?63;1;", false, false, false, 0, 0, "q" },
    // A kitty answer without its string terminator is no answer, whatever follows.
    { "kitty OK unterminated", "\033_Gi=31;OK", false, false, false, 0, 0, "" },
    { "kitty OK unterminated, then attributes", "\033_Gi=31;OK\033[?62;4c", true, true,
      false, 0, 0, "" },
    { "kitty OK ended by BEL", "\033_Gi=31;OK\a\033[?62c", true, false, true, 0, 0, "" },
};

TEST(GraphicsAnswers, RecordedAnswers)
{
    for (const AnswerCase &c : answer_cases) {
        SCOPED_TRACE(c.name);
        GrAnswers a;
        char keys[128];
        int nkeys = -1;
        gr_parse_answers(c.bytes.data(), (int)c.bytes.size(), &a, nullptr, keys, &nkeys);
        EXPECT_EQ(a.da, c.da);
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.geo_w, c.geo_w);
        EXPECT_EQ(a.geo_h, c.geo_h);
        EXPECT_EQ(std::string(keys, (size_t)nkeys), c.keys);
        EXPECT_EQ(gr_count_da(c.bytes.data(), (int)c.bytes.size()), c.da ? 1 : 0);
    }
}

TEST(GraphicsAnswers, TmuxOwnRoundThenThePassedOne)
{
    // tmux answers its own attributes at once; the terminal outside answers after.
    std::string b = "\033[?1;2c" + XTERM_VT340;
    GrAnswers own, passed;
    gr_parse_answers(b.data(), (int)b.size(), &own, &passed);
    EXPECT_TRUE(own.da);
    EXPECT_FALSE(own.sixel);
    EXPECT_EQ(own.geo_w, 0);
    EXPECT_TRUE(passed.da);
    EXPECT_TRUE(passed.sixel);
    EXPECT_EQ(passed.geo_w, 800);
    EXPECT_EQ(gr_count_da(b.data(), (int)b.size()), 2);
    // Passthrough off: only tmux answers.
    gr_parse_answers("\033[?1;2c", 7, &own, &passed);
    EXPECT_TRUE(own.da);
    EXPECT_FALSE(passed.da);
}

// An answer arriving after detection stopped waiting reaches the key decoder: it must
// give no key there either, however it is split and however long it is.
std::vector<uint16_t> decode_in_pieces(const std::string &bytes, size_t piece)
{
    KeyDecoder d;
    keydec_init(&d);
    std::vector<uint16_t> keys;
    ConEvent ev;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        std::string part = bytes.substr(at, piece);
        size_t off = 0;
        while (off < part.size()) {
            off += (size_t)keydec_push(&d, (const unsigned char *)part.data() + off,
                                       (int)(part.size() - off));
            while (keydec_next(&d, &ev, false) == KD_EVENT) keys.push_back(ev.key);
        }
    }
    for (;;) {                               // and the Escape timeout passes
        KeyDecResult r = keydec_next(&d, &ev, true);
        if (r != KD_EVENT) break;
        keys.push_back(ev.key);
    }
    return keys;
}

TEST(GraphicsAnswers, LateAnswersNeverBecomeKeys)
{
    std::string long_error = "\033_Gi=31;EINVAL:" + std::string(150, 'x') + "\033\\";
    const std::string answers[] = {
        XTERM_VT340, "\033[?1;2c", "\033_Gi=31;OK\033\\", long_error, "\033_Gi=31;OK\a",
    };
    for (const std::string &a : answers)
        for (size_t piece : { (size_t)1, (size_t)5, a.size() }) {
            SCOPED_TRACE(testing::Message() << a.size() << " bytes in pieces of " << piece);
            EXPECT_TRUE(decode_in_pieces(a, piece).empty());
            // Keys on both sides come through.
            auto keys = decode_in_pieces("a" + a + "b", piece);
            EXPECT_EQ(keys, (std::vector<uint16_t>{ 0x1E61, 0x3062 }));
        }
}

TEST(GraphicsForce, GlymarkGraphicsValues)
{
    struct ForceCase { const char *env; GrAdapter a; bool forced; const char *path; };
    const ForceCase cases[] = {
        { "sixel", GR_SIXEL, true, "" }, { "kitty", GR_KITTY, true, "" },
        { "x11", GR_X11, true, "" }, { "none", GR_NONE, true, "" },
        { "png:/tmp/plot.png", GR_PNG, true, "/tmp/plot.png" },
        { "png:", GR_NONE, false, "" }, { "SIXEL", GR_NONE, false, "" },
        { "sixel ", GR_NONE, false, "" }, { "", GR_NONE, false, "" },
        { nullptr, GR_NONE, false, "" },
    };
    for (const ForceCase &c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        bool forced = !c.forced;
        char path[64] = "junk";
        EXPECT_EQ(gr_forced(c.env, &forced, path, sizeof path), c.a);
        EXPECT_EQ(forced, c.forced);
        EXPECT_STREQ(path, c.path);
    }
    char small[8];
    bool forced;
    EXPECT_EQ(gr_forced("png:/a/long/path.png", &forced, small, sizeof small), GR_NONE);
}

// A probe as detection leaves it; the display counts as asked (and absent unless a
// case sets it), so no test reaches for a real one.
GrProbe probe(bool term, bool tmux = false)
{
    GrProbe p{};
    p.term = term;
    p.tmux = tmux;
    p.rows = 25;
    p.cols = 80;
    p.x_asked = true;
    return p;
}

// A display with a screen of w x h.
void with_display(GrProbe *p, int w = 1024, int h = 768)
{
    p->x11 = true;
    p->x_w = w;
    p->x_h = h;
}

TEST(GraphicsChoose, DetectionOrderAndForcing)
{
    GrProbe both = probe(true);
    both.direct = { true, true, true, 0, 0 };
    with_display(&both);
    GrProbe kitty = probe(true);
    kitty.direct = { true, false, true, 0, 0 };
    with_display(&kitty);
    GrProbe tmux_off = probe(true, true);            // tmux lets nothing through
    tmux_off.direct = { true, false, false, 0, 0 };
    with_display(&tmux_off);
    GrProbe tmux_sixel = tmux_off;
    tmux_sixel.passed = { true, true, false, 0, 0 };
    GrProbe tmux_kitty = tmux_off;
    tmux_kitty.passed = { true, false, true, 0, 0 };
    GrProbe tmux_own_sixel = tmux_sixel;             // a tmux that shows sixel itself
    tmux_own_sixel.direct.sixel = true;
    GrProbe plain = probe(true);
    plain.direct = { true, false, false, 0, 0 };
    GrProbe no_term = probe(false);
    with_display(&no_term);

    struct ChooseCase {
        const char *name; const GrProbe *p; GrAdapter forced; bool is_forced;
        GrAdapter want; bool tmux;
    };
    const ChooseCase cases[] = {
        { "sixel before kitty and x11", &both, GR_NONE, false, GR_SIXEL, false },
        { "kitty before x11", &kitty, GR_NONE, false, GR_KITTY, false },
        { "tmux passing sixel", &tmux_sixel, GR_NONE, false, GR_SIXEL, true },
        { "tmux passing kitty", &tmux_kitty, GR_NONE, false, GR_KITTY, true },
        { "tmux with sixel of its own", &tmux_own_sixel, GR_NONE, false, GR_SIXEL, false },
        { "tmux passing nothing: x11", &tmux_off, GR_NONE, false, GR_X11, false },
        { "nothing at all", &plain, GR_NONE, false, GR_NONE, false },
        { "no terminal: x11", &no_term, GR_NONE, false, GR_X11, false },
        { "forced x11 over sixel", &both, GR_X11, true, GR_X11, false },
        { "forced kitty over sixel", &both, GR_KITTY, true, GR_KITTY, false },
        { "forced sixel unasked", &plain, GR_SIXEL, true, GR_SIXEL, false },
        { "forced sixel through tmux", &tmux_kitty, GR_SIXEL, true, GR_SIXEL, true },
        { "forced sixel, no terminal", &no_term, GR_SIXEL, true, GR_NONE, false },
        { "forced x11, no display", &plain, GR_X11, true, GR_NONE, false },
        { "forced png", &both, GR_PNG, true, GR_PNG, false },
        { "forced none", &both, GR_NONE, true, GR_NONE, false },
    };
    for (const ChooseCase &c : cases) {
        SCOPED_TRACE(c.name);
        GrProbe p = *c.p;
        GrArea area;
        int why = 0;
        const GrAdapterOps *a = gr_choose(&p, c.is_forced, c.forced, &area, &why);
        EXPECT_EQ(a ? (GrAdapter)a->driver : GR_NONE, c.want);
        EXPECT_EQ(a && a->via_tmux, c.tmux);
        if (!a) {
            EXPECT_EQ(why, grNotDetected);
        }
    }
}

// xterm -ti vt340 with its default font: 80 x 24 cells in 480 x 325 pixels.
GrProbe small_vt340()
{
    GrProbe p = probe(true);
    p.rows = 24;
    p.xpix = 480;
    p.ypix = 325;
    p.direct = { true, true, false, 480, 325 };
    return p;
}

TEST(GraphicsChoose, AnAdapterTooSmallGivesWayToTheNext)
{
    GrProbe with_x = small_vt340();
    with_display(&with_x);
    GrProbe without_x = small_vt340();
    GrProbe small_x = small_vt340();               // a screen too small as well
    with_display(&small_x, 600, 400);
    GrProbe kitty_too = small_vt340();             // kitty offers the window: also small
    kitty_too.direct.kitty = true;
    with_display(&kitty_too);
    struct Case { const char *name; const GrProbe *p; bool forced; GrAdapter want; int why; };
    const Case cases[] = {
        { "small sixel, a display: x11", &with_x, false, GR_X11, 0 },
        { "small sixel and small kitty, a display: x11", &kitty_too, false, GR_X11, 0 },
        { "small sixel, no display: too small", &without_x, false, GR_NONE, grTooSmall },
        { "small sixel, small screen: too small", &small_x, false, GR_NONE, grTooSmall },
        { "forced sixel, small: too small", &with_x, true, GR_NONE, grTooSmall },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GrProbe p = *c.p;
        GrArea area = {};
        int why = 0;
        const GrAdapterOps *a = gr_choose(&p, c.forced, c.forced ? GR_SIXEL : GR_NONE, &area,
                                          &why);
        EXPECT_EQ(a ? (GrAdapter)a->driver : GR_NONE, c.want);
        if (a) {
            EXPECT_EQ(area.w, 640);
            EXPECT_EQ(area.h, 480);
        } else {
            EXPECT_EQ(why, c.why);
        }
    }
}

TEST(GraphicsChoose, TheDisplayIsAskedOnlyWhenNeeded)
{
    unsetenv("DISPLAY");                           // asked here, it finds none
    GrProbe fits = probe(true);
    fits.xpix = 800;
    fits.ypix = 500;
    fits.direct = { true, true, false, 800, 500 };
    fits.x_asked = false;
    GrArea area;
    int why;
    const GrAdapterOps *a = gr_choose(&fits, false, GR_NONE, &area, &why);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->driver, GR_SIXEL);
    EXPECT_FALSE(fits.x_asked);                    // a sixel terminal that fits: never asked

    GrProbe small = small_vt340();
    small.x_asked = false;
    EXPECT_EQ(gr_choose(&small, false, GR_NONE, &area, &why), nullptr);
    EXPECT_TRUE(small.x_asked);
    EXPECT_EQ(why, grTooSmall);
}

TEST(GraphicsArea, WhatEachAdapterCanShow)
{
    GrProbe xterm = probe(true);                     // 800 x 500 window, geometry told
    xterm.xpix = 800;
    xterm.ypix = 500;
    xterm.direct = { true, true, false, 800, 500 };
    GrProbe big_geo = xterm;                         // a limit beyond the window
    big_geo.direct.geo_w = 1000;
    big_geo.direct.geo_h = 1000;
    GrProbe geo_only = xterm;                        // no pixels from the window size
    geo_only.xpix = geo_only.ypix = 0;
    GrProbe win_only = xterm;
    win_only.direct.geo_w = win_only.direct.geo_h = 0;
    GrProbe nothing = probe(true);
    GrProbe tmux = probe(true, true);                // the pane is smaller than outside
    tmux.xpix = 800;
    tmux.ypix = 460;
    tmux.rows = 23;
    tmux.passed = { true, true, false, 800, 500 };
    GrProbe screen = probe(false);
    with_display(&screen, 1920, 1080);
    GrProbe small_screen = screen;
    small_screen.x_w = 640;
    small_screen.x_h = 400;

    struct AreaCase { const char *name; const GrProbe *p; GrAdapter a; bool tmux; int w, h, keep; };
    const AreaCase cases[] = {
        // A sixel picture keeps the last text row free: 20 of the 500 pixels.
        { "sixel in xterm", &xterm, GR_SIXEL, false, 800, 500, 20 },
        { "sixel: the window bounds the geometry", &big_geo, GR_SIXEL, false, 800, 500, 20 },
        { "sixel: geometry alone", &geo_only, GR_SIXEL, false, 800, 500, 20 },
        { "sixel: window alone", &win_only, GR_SIXEL, false, 800, 500, 20 },
        { "sixel: nothing known", &nothing, GR_SIXEL, false, 640, 480, 0 },
        { "sixel through tmux", &tmux, GR_SIXEL, true, 800, 460, 20 },
        { "kitty: the whole window", &xterm, GR_KITTY, false, 800, 500, 0 },
        { "kitty: nothing known", &nothing, GR_KITTY, false, 640, 480, 0 },
        { "x11: a window of the graph's size", &screen, GR_X11, false, 640, 480, 0 },
        { "x11: a smaller screen", &small_screen, GR_X11, false, 640, 400, 0 },
        { "png", &nothing, GR_PNG, false, 640, 480, 0 },
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(c.name);
        const GrAdapterOps *ops = nullptr;         // the adapter's table, forced
        for (const GrAdapterOps *a : GR_ADAPTERS)
            if (a->driver == c.a && a->via_tmux == c.tmux) ops = a;
        ASSERT_NE(ops, nullptr);
        GrProbe p = *c.p;
        GrArea area = { 0, 0, -1 };
        ASSERT_TRUE(ops->probe(&p, true, &area));
        EXPECT_EQ(area.w, c.w);
        EXPECT_EQ(area.h, c.h);
        EXPECT_EQ(area.keep_h, c.keep);
    }
}

TEST(GraphicsFit, ModeNeverBelow640x480AndShownScaledToFit)
{
    struct FitCase { int aw, ah, keep, rc, mw, mh, sw, sh; };
    const FitCase cases[] = {
        { 800, 480, 0, 0, 800, 480, 800, 480 },
        { 640, 480, 0, 0, 640, 480, 640, 480 },
        { 2560, 1440, 0, 0, 2560, 1440, 2560, 1440 },
        { 640, 400, 0, 0, 640, 480, 533, 400 },     // 80 x 25 of 8 x 16 cells
        { 1000, 400, 0, 0, 1000, 480, 833, 400 },
        { 640, 348, 0, 0, 640, 480, 464, 348 },     // the smallest that shows the graph
        { 800, 500, 20, 0, 800, 480, 800, 480 },    // sixel: its cursor row kept free
        { 640, 350, 14, 0, 640, 480, 448, 336 },    // 80 x 25 of 8 x 14 cells, sixel
        { 639, 480, 0, grTooSmall, 0, 0, 0, 0 },
        { 640, 347, 0, grTooSmall, 0, 0, 0, 0 },
        { 640, 347, 14, grTooSmall, 0, 0, 0, 0 },
        { 320, 200, 0, grTooSmall, 0, 0, 0, 0 },
        // Very large areas: at most 4096 a side, the area's shape kept, shown as drawn.
        { 7680, 4320, 0, 0, 4096, 2300, 4096, 2300 },   // an 8K kitty window
        { 5120, 2880, 20, 0, 4096, 2280, 4096, 2280 },  // a 5K sixel answer
        { 100000, 100000, 0, 0, 4096, 4080, 4096, 4080 },  // a forged answer
        { 100000, 500, 0, 0, 4096, 480, 4096, 480 },
        { 500, 100000, 0, grTooSmall, 0, 0, 0, 0 },
        { 640, 100000, 0, 0, 640, 4080, 640, 4080 },
        // Heights cut to a multiple of 20.
        { 1024, 768, 0, 0, 1024, 760, 1024, 760 },
        { 800, 510, 0, 0, 800, 500, 800, 500 },
        { 1366, 699, 0, 0, 1366, 680, 1366, 680 },
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.aw << " x " << c.ah << " keeping " << c.keep);
        int mw = 0, mh = 0, sw = 0, sh = 0;
        EXPECT_EQ(gr_fit(c.aw, c.ah, c.keep, &mw, &mh, &sw, &sh), c.rc);
        if (c.rc != 0) continue;
        EXPECT_EQ(mw, c.mw);
        EXPECT_EQ(mh, c.mh);
        EXPECT_EQ(sw, c.sw);
        EXPECT_EQ(sh, c.sh);
        EXPECT_LE(sw, c.aw);
        EXPECT_LE(sh, c.ah - c.keep);
    }
}

// Whatever the window, the drawn height is a multiple of 20, so the date labels (at
// 0.95 H) stand below the tick marks (from the axis at 19 * (H / 20), 1 % of H long).
TEST(GraphicsFit, DateLabelsClearOfTheTicksAtEveryHeight)
{
    int w, h;
    gr_font_extent("05/01", 5, &w, &h);
    for (int ah = 480; ah <= 1200; ah++) {
        SCOPED_TRACE(testing::Message() << "area height " << ah);
        int mw, mh, sw, sh;
        ASSERT_EQ(gr_fit(1000, ah, 0, &mw, &mh, &sw, &sh), 0);
        EXPECT_EQ(mh % 20, 0);
        EXPECT_LE(mh, ah);
        PlotLayout L;
        plot_layout(mw - 1, mh - 1, 13, 50, 350, &L);
        int tick_end = plot_trunc(L.y_bot + (long double)L.y_pct);
        int label_top = plot_trunc((long double)L.y_pct * 95) - h / 2;
        EXPECT_GT(label_top, tick_end + 1);
    }
}

TEST(GraphicsFit, ScalingDownKeepsOnePixelLines)
{
    const int w = 640, h = 480, dw = 533, dh = 400;
    std::vector<unsigned char> f((size_t)w * h, 0), d((size_t)dw * dh, 9);
    for (int x = 64; x < 620; x++) f[(size_t)437 * w + x] = 1;   // the x axis
    for (int y = 23; y <= 437; y++) f[(size_t)y * w + 63] = 3;   // the y axis
    gr_scale_frame(f.data(), w, h, d.data(), dw, dh);
    // The shown row and column that cover frame row 437 and column 63.
    int row = 0, col = 0;
    while ((row + 1) * h / dh <= 437) row++;
    while ((col + 1) * w / dw <= 63) col++;
    int on_row = 0, on_col = 0, total = 0;
    for (int x = 0; x < dw; x++) on_row += d[(size_t)row * dw + x];
    for (int y = 0; y < dh; y++) on_col += d[(size_t)y * dw + col];
    for (unsigned char v : d) {
        ASSERT_LE(v, 1);
        total += v;
    }
    EXPECT_GE(on_row, (620 - 64) * dw / w - 1);          // the whole axis, unbroken
    EXPECT_GE(on_col, (437 - 23) * dh / h - 1);
    EXPECT_EQ(total, on_row + on_col - 1);               // and nothing else
}

}   // namespace
