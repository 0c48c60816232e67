// The plot's stroked font: Hershey Roman Simplex, parsed from its built-in text.
//
// Each line of the font text is one glyph, characters ' ' to DEL in order: a 5-column
// number, a 3-column vertex count, then the count's pairs of letters, each letter a
// coordinate as its distance from 'R'. The first pair is the glyph's left and right
// edge, the others the stroke vertices; the pair " R" lifts the pen. A long glyph may go
// on over the next line.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"

extern const char gr_font_jhf[];

namespace {

constexpr int GLYPHS = 96;              // ' ' (32) to DEL (127)
constexpr int VERT_MAX = 1400;          // the font's 1303 vertices, with room to spare
constexpr signed char PEN_UP = -128;

GrGlyph glyphs[GLYPHS];
signed char verts[VERT_MAX * 2];
bool parsed;

// Capitals stand from -12 to 9: the text box is that band, so a label centred on a
// point has its capitals centred there.
constexpr int CAP_TOP = -12, CAP_HEIGHT = 21;

// Pixels per font unit. At size 5 (every label of the plot) capitals are 8 pixels high,
// so the longest label, "100.0", is 34 pixels wide: it fits left of the value axis
// of a 640 x 480 graph and between the date ticks.
double unit_px(int size)
{
    if (size < 1) size = 1;
    return size * (8.0 / (CAP_HEIGHT * 5));
}

// Next character of the glyph data, passing over line ends; 0 at the end of the text.
char next_data(const char **p)
{
    while (**p == '\n' || **p == '\r') (*p)++;
    return **p ? *(*p)++ : 0;
}

void parse_font(void)
{
    parsed = true;
    const char *p = gr_font_jhf;
    int used = 0;
    for (int g = 0; g < GLYPHS && *p; g++) {
        while (*p == '\n' || *p == '\r') p++;
        if (strlen(p) < 10) break;
        char num[4] = { p[5], p[6], p[7], 0 };
        int count = atoi(num);
        p += 8;
        GrGlyph *gl = &glyphs[g];
        char l = next_data(&p), r = next_data(&p);
        gl->left = l - 'R';
        gl->right = r - 'R';
        gl->v = &verts[used * 2];
        gl->nvert = 0;
        for (int i = 1; i < count; i++) {
            char x = next_data(&p), y = next_data(&p);
            if (!x || !y || used >= VERT_MAX) break;
            bool up = x == ' ' && y == 'R';
            verts[used * 2] = up ? PEN_UP : (signed char)(x - 'R');
            verts[used * 2 + 1] = up ? PEN_UP : (signed char)(y - 'R');
            used++;
            gl->nvert++;
        }
        while (*p && *p != '\n') p++;   // whatever is left of the line
    }
}

// The letters of code page 437 with a mark (0x80 to 0xA5, and sharp s at 0xE1) as the
// font's base letters: a name with Ä or é keeps its letters. 0 where there is none.
const char BASE_437[] = "CueaaaaceeeiiiAAEaAooouuyOU\0\0\0\0\0aiounN";

unsigned char base_letter(unsigned char ch)
{
    if (ch >= 0x80 && ch < 0x80 + sizeof BASE_437 - 1) return (unsigned char)BASE_437[ch - 0x80];
    if (ch == 0xE1) return 's';
    return 0;
}

// A character outside the font takes a blank's room; a code page letter with a mark
// is drawn as its base letter.
const GrGlyph *glyph_for(unsigned char ch)
{
    if (ch >= 0x80 && base_letter(ch)) ch = base_letter(ch);
    const GrGlyph *g = gr_font_glyph(ch);
    return g ? g : gr_font_glyph(' ');
}

}   // namespace

const GrGlyph *gr_font_glyph(unsigned char ch)
{
    if (!parsed) parse_font();
    if (ch < 32 || ch >= 32 + GLYPHS) return nullptr;
    const GrGlyph *g = &glyphs[ch - 32];
    return g->right > g->left ? g : nullptr;
}

// Width of the text's advances and the capitals' height, in pixels at `size`.
void gr_font_extent(const char *text, int size, int *w, int *h)
{
    int units = 0;
    for (const unsigned char *s = (const unsigned char *)text; *s; s++) {
        const GrGlyph *g = glyph_for(*s);
        if (g) units += g->right - g->left;
    }
    double u = unit_px(size);
    *w = (int)lround(units * u);
    *h = (int)lround(CAP_HEIGHT * u);
}

// Every stroke of every glyph as a segment, the text box's top left corner at x, y.
void gr_font_draw(const char *text, int x, int y, int size,
                  void (*segment)(int x1, int y1, int x2, int y2))
{
    double u = unit_px(size);
    int pen = 0;                     // font units from the box's left edge
    for (const unsigned char *s = (const unsigned char *)text; *s; s++) {
        const GrGlyph *g = glyph_for(*s);
        if (!g) continue;
        bool down = false;
        int px = 0, py = 0;
        for (int i = 0; i < g->nvert; i++) {
            signed char vx = g->v[i * 2], vy = g->v[i * 2 + 1];
            if (vx == PEN_UP) {
                down = false;
                continue;
            }
            int nx = x + (int)lround((pen + vx - g->left) * u);
            int ny = y + (int)lround((vy - CAP_TOP) * u);
            if (down) segment(px, py, nx, ny);
            px = nx;
            py = ny;
            down = true;
        }
        pen += g->right - g->left;
    }
}
