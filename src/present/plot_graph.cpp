// plot_graph.cpp - one attempt at the graph: the text screen saved, graphics entered,
// the graph drawn and shown until a key or button, the text screen put back; or, when
// graphics cannot be had, a red box that says why.
#include "present/plot.h"

#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/kit/kit.h"
#include "readings/dump_input.h"
#include "ui/attrs.h"
#include "ui/box.h"
#include "ui/mschar.h"

namespace {

// The smallest mode the graph fits: 640 x 348 pixels.
constexpr int MIN_MAX_X = 639, MIN_MAX_Y = 347;

struct Failure {
    int code;
    const char *row1, *row2;
    const char *hint;                // a free row: what the user can do about it
};
// Every adapter of ours is numbered above 4 and is refused only by the size test; a
// colour graphics adapter (driver CGA) is refused by name. Any code not listed gets
// the last line.
const Failure FAILURES[] = {
    // Nothing here shows pixels: the setting that chooses a window or a file instead.
    { grNotDetected, "Error - No graphics adapter detected", nullptr,
      "Set GLYMARK_GRAPHICS to x11 or png:FILE" },
    { grNoLoadMem, "Error - Not enough memory to load", "graphics driver", nullptr },
    { PLOT_TOO_SMALL, "Error - Adapter cannot switch to", "high resolution mode", nullptr },
    { PLOT_CGA, "Error - Cannot plot using Color", "Graphics Adapter", nullptr },
    // The graph was shown but its picture not kept (png:PATH on a full disk).
    { grIOerror, "Error - Unable to write the", "graph to its file", nullptr },
    { 0, "Error - Unable to switch to", "graphics mode", nullptr },
};

void failure_box(int code)
{
    const Failure *f = FAILURES;
    while (f->code != 0 && f->code != code)
        f++;
    msg_box(8, 15, 17, 65, ATTR_ERROR, true,
            {{1, f->row1}, {2, f->row2}, {3, f->hint}, {5, "Press any key to continue"}});
}

// The plot window's rows that say where the graph went when it is a file: the form's
// own prompt (rows 14 and 15) gives way to them until the key.
constexpr int NOTE_ROW = 13, NOTE_WIDTH = 49;

// Says in the plot window that the graph is in `path` and that a key goes on: the
// picture is not on the screen, so without this the key would be waited for unseen.
void file_note(const char *path)
{
    char blank[NOTE_WIDTH + 1];
    memset(blank, ' ', NOTE_WIDTH);
    blank[NOTE_WIDTH] = 0;
    for (int r = NOTE_ROW; r <= NOTE_ROW + 3; r++)
        wprints(r, 0, ATTR_DIALOG, blank);
    // The name as it fits: its end, where it is too long; bytes the screen cannot
    // show as themselves become '?'.
    constexpr int ROOM = NOTE_WIDTH - 2;
    char shown[ROOM + 1];
    size_t len = strlen(path);
    const char *from = path;
    int at = 0;
    if (len > (size_t)ROOM) {
        memcpy(shown, "...", 3);
        at = 3;
        from = path + len - (ROOM - 3);
    }
    for (; *from && at < ROOM; from++)
        shown[at++] = *from >= ' ' && *from < 127 ? *from : '?';
    shown[at] = 0;
    wcenters(NOTE_ROW, ATTR_DIALOG, "The graph is written to the file");
    wcenters(NOTE_ROW + 1, ATTR_DIALOG, shown);
    wcenters(NOTE_ROW + 2, ATTR_DIALOG, "Press any key to continue");
    setcursz(32, 32);
}

// The six built-in drivers (CGA, EGA/VGA, IBM 8514, Hercules, AT&T 400-line,
// IBM PC 3270) and the small stroked font, registered before every attempt.
void register_all(void)
{
    for (int d = 0; d < 6; d++)
        registerfarbgidriver(d);
    registerfarbgifont(2);
}

} // namespace

// Leaves *driver as initgraph did after a success, or 0 after a failure: the next
// attempt then detects anew instead of passing the failure code back, so a terminal
// made larger or a display started since can be found. A single point is drawn as
// two equal ones; sel->plot_recs stays the number of readings selected.
void plot_graph(int *driver, int *mode, PlotSel *sel, int min_val, int max_val)
{
    int n = sel->plot_recs;
    if (n == 1) {
        sel->plot_save[1][1] = sel->plot_save[0][1];
        memcpy(dump_buff + PLOT_LABEL, dump_buff, PLOT_LABEL);
        n = 2;
    }

    // Without a copy of the text screen nothing could be put back after the graph:
    // graphics is not entered at all.
    unsigned char *screen_buff = ssave();
    if (!screen_buff) {
        failure_box(grError);
        return;
    }

    register_all();
    initgraph(driver, mode, "");
    int code = *driver;
    int W = 0, H = 0;
    if (code == CGA) {
        code = PLOT_CGA;
    } else if (code > 0) {
        W = getmaxx();
        H = getmaxy();
        if (W < MIN_MAX_X || H < MIN_MAX_Y)
            code = PLOT_TOO_SMALL;
    }
    if (code <= 0) {
        closegraph();
        srestore(screen_buff);
        *driver = 0;
        failure_box(code);
        return;
    }

    PlotLayout L;
    plot_layout(W, H, n, min_val, max_val, &L);
    plot_draw(L, n, sel->plot_save, min_val, max_val);
    const char *file;
    int kept = graphkeep(&file);
    if (kept > 0)
        file_note(file);
    // A file that could not be written: no graph to wait for; its box follows.
    if (kept >= 0)
        mschar();
    closegraph();
    srestore(screen_buff);
    if (graphresult() == grIOerror)
        failure_box(grIOerror);
}
