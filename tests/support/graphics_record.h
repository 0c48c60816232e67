// graphics_record.h - the tests' recording graphics adapter. Put in place of detection,
// initgraph enters a w x h mode (taken as it is, not fitted), or fails with `fail` when
// it is negative (reports `fail` as its driver number when it is positive); nothing is
// shown, and every operation is recorded and then drawn into the pixel buffer as usual.
// More operations or points than it has room for end the test run with a message.
#pragma once

#include "platform/graphics/graphics.h"
#include "platform/graphics/display.h"

struct GrOp {
    enum Kind { INIT, LINE, POLY, STYLE, JUSTIFY, MOVETO, TEXT, CLOSE } kind;
    int a, b, c, d;                    // LINE x1 y1 x2 y2; MOVETO x y; STYLE, JUSTIFY args;
                                       // INIT driver mode w h; TEXT: the position in a, b;
                                       // POLY: a = first point's index in the points, b = n
    char text[32];                     // TEXT
};

// The driver number the recording adapter reports: above 4, like every adapter of ours.
constexpr int GR_RECORD_DRIVER = 20;

void graphics_test(bool on, int w = 640, int h = 480, int fail = 0);
int  graphics_ops(const GrOp **ops);   // operations recorded since the last initgraph
const int *graphics_points(void);      // the points of recorded polylines, x, y pairs
// While on, every showing of the picture fails (as a PNG file on a full disk would).
void graphics_test_show_fails(bool on);
// The last recorded operation of `kind`, or null.
const GrOp *graphics_last_op(GrOp::Kind kind);
