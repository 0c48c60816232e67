// The report's text engine: words laid out with pango once and kept, shown one by one or
// gathered into one call a font; every text placed is noted for the layout's tests.
#include <algorithm>
#include <cstring>

#include "report_draw.h"

static PangoFontDescription *font_of(double size, bool bold)
{
    PangoFontDescription *f = pango_font_description_new();
    pango_font_description_set_family(f, "DejaVu Sans");
    pango_font_description_set_weight(f, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
    return f;
}

// The laid-out text of these words in this font and width: made once, shown as often as
// it comes (times, values, dates and means come again and again in a long period).
static laid_text &layout_of(report_ctx &c, const std::string &s, double size, bool bold,
                            double width, bool wrap)
{
    // The key: the font and width as their bytes, then the text.
    std::string k(sizeof size + sizeof width + 2, '\0');
    memcpy(k.data(), &size, sizeof size);
    memcpy(k.data() + sizeof size, &width, sizeof width);
    k[sizeof size + sizeof width] = (char)bold;
    k[sizeof size + sizeof width + 1] = (char)wrap;
    k += s;
    auto it = c.layouts.find(k);
    if (it != c.layouts.end())
        return it->second;
    // A bound on what is kept: the texts that come again (times, values, labels) are
    // few; a long period's dates each come once and are not worth holding.
    if (c.layouts.size() > 4000) {
        for (auto &e : c.layouts)
            g_object_unref(e.second.layout);
        c.layouts.clear();
    }
    if (!c.pango) {
        // Glyphs at the font's own advances, not rounded to a device's pixels: the text
        // of a PDF then needs no adjustment between glyphs, and stays small and quick.
        c.pango = pango_cairo_create_context(c.cr);
        cairo_font_options_t *fo = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c.pango, fo);
        cairo_font_options_destroy(fo);
        pango_context_set_round_glyph_positions(c.pango, FALSE);
    }
    PangoLayout *l = pango_layout_new(c.pango);
    PangoFontDescription *f = font_of(size, bold);
    pango_layout_set_font_description(l, f);
    pango_font_description_free(f);
    pango_layout_set_text(l, s.c_str(), (int)s.size());
    if (width > 0) {
        pango_layout_set_width(l, (int)(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        if (!wrap)
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    }
    // Its size asked for once: pango works it out anew on every call.
    laid_text t = {l, 0, 0, -1, {}};
    pango_layout_get_size(l, &t.w, &t.h);
    return c.layouts.emplace(k, std::move(t)).first->second;
}

// The glyphs of a one-line text as pango's renderer places them, from its top left;
// none (plain 0) when it is more than plain glyphs one to a character (more lines,
// ligatures, missing glyphs, right to left), which are left to pango.
static void find_glyphs(laid_text &t)
{
    PangoLayout *l = t.layout;
    t.plain = 0;
    if (pango_layout_get_line_count(l) != 1)
        return;
    PangoLayoutLine *line = pango_layout_get_line_readonly(l, 0);
    for (GSList *r = line->runs; r; r = r->next) {
        const PangoGlyphItem *run = (const PangoGlyphItem *)r->data;
        const PangoGlyphString *gs = run->glyphs;
        if (run->item->analysis.level % 2 || gs->num_glyphs != run->item->num_chars)
            return;
        for (int i = 0; i < gs->num_glyphs; i++)
            if (gs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG ||
                gs->glyphs[i].glyph == PANGO_GLYPH_EMPTY ||
                (i > 0 && gs->log_clusters[i] <= gs->log_clusters[i - 1]))
                return;
    }
    PangoLayoutIter *it = pango_layout_get_iter(l);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    double base_x = (double)logical.x / PANGO_SCALE;
    double base_y = (double)pango_layout_iter_get_baseline(it) / PANGO_SCALE;
    pango_layout_iter_free(it);
    const char *text = pango_layout_get_text(l);
    int x_pos = 0;                      // along the line, the runs one after another
    for (GSList *r = line->runs; r; r = r->next) {
        const PangoGlyphItem *run = (const PangoGlyphItem *)r->data;
        const PangoGlyphString *gs = run->glyphs;
        laid_run lr;
        lr.font = pango_cairo_font_get_scaled_font((PangoCairoFont *)run->item->analysis.font);
        const char *p = text + run->item->offset;
        for (int i = 0; i < gs->num_glyphs; i++) {
            const PangoGlyphInfo &gi = gs->glyphs[i];
            lr.glyphs.push_back({gi.glyph, base_x + (double)(x_pos + gi.geometry.x_offset) /
                                               PANGO_SCALE,
                                 base_y + (double)gi.geometry.y_offset / PANGO_SCALE});
            x_pos += gi.geometry.width;
            const char *next = g_utf8_next_char(p);
            lr.clusters.push_back({(int)(next - p), 1});
            lr.utf8.append(p, (size_t)(next - p));
            p = next;
        }
        t.runs.push_back(std::move(lr));
    }
    t.plain = 1;
}

// Adds a text's glyphs at (x, y) to the batches of their fonts; false, adding nothing,
// when they are to be left to pango.
static bool batch_layout(report_ctx &c, laid_text &t, double x, double y)
{
    if (t.plain < 0)
        find_glyphs(t);
    if (!t.plain)
        return false;
    for (const laid_run &lr : t.runs) {
        text_batch *b = nullptr;
        for (text_batch &e : c.batches)
            if (e.font == lr.font)
                b = &e;
        if (!b) {
            c.batches.push_back({cairo_scaled_font_reference(lr.font), {}, {}, {}});
            b = &c.batches.back();
        }
        for (const cairo_glyph_t &g : lr.glyphs)
            b->glyphs.push_back({g.index, x + g.x, y + g.y});
        b->utf8 += lr.utf8;
        b->clusters.insert(b->clusters.end(), lr.clusters.begin(), lr.clusters.end());
    }
    return true;
}

void text_batch_begin(report_ctx &c)
{
    c.batching = true;
}

void text_batch_end(report_ctx &c)
{
    for (text_batch &b : c.batches) {
        if (!b.glyphs.empty()) {
            cairo_set_scaled_font(c.cr, b.font);
            cairo_show_text_glyphs(c.cr, b.utf8.data(), (int)b.utf8.size(), b.glyphs.data(),
                                   (int)b.glyphs.size(), b.clusters.data(),
                                   (int)b.clusters.size(), (cairo_text_cluster_flags_t)0);
        }
        cairo_scaled_font_destroy(b.font);
    }
    c.batches.clear();
    c.batching = false;
}

double put_text(report_ctx &c, double x, double y, const std::string &s, double size, bool bold,
                int align, double width, bool wrap)
{
    laid_text &t = layout_of(c, s, size, bold, width, wrap);
    double tw = (double)t.w / PANGO_SCALE;
    if (width > 0 && !wrap)
        tw = std::min(tw, width);
    double left = align == ALIGN_CENTER ? x - tw / 2 : align == ALIGN_RIGHT ? x - tw : x;
    if (c.placed && !c.parts)
        c.placed->push_back({left, y, tw, (double)t.h / PANGO_SCALE, s});
    if (!c.batching || !batch_layout(c, t, left, y)) {
        cairo_move_to(c.cr, left, y);
        pango_cairo_show_layout(c.cr, t.layout);
        cairo_new_path(c.cr);
    }
    return (double)t.h / PANGO_SCALE;
}

double text_width(report_ctx &c, const std::string &s, double size, bool bold)
{
    return (double)layout_of(c, s, size, bold, 0, false).w / PANGO_SCALE;
}

void free_layouts(report_ctx &c)
{
    for (auto &e : c.layouts)
        g_object_unref(e.second.layout);
    c.layouts.clear();
    if (c.pango)
        g_object_unref(c.pango);
    c.pango = nullptr;
}
