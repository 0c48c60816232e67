// box.h - the program's message boxes: a bordered window of one attribute with lines
// centred in it, waited on with mschar and closed again.
#pragma once
#include <initializer_list>

// One centred line of a box: its window row and text (nullptr: the row stays empty).
struct BoxLine { int row; const char *text; };

// Rings the bell first when `bell` is set, opens a window with border type 0 at the
// corners in `attr` (border and inside), centres each line on its row in `attr`, waits
// with mschar and closes the window. Returns mschar's answer: 0 for Escape or the
// right button, else the key. Leaves the window stack as it found it.
unsigned char msg_box(int srow, int scol, int erow, int ecol, int attr, bool bell,
                      std::initializer_list<BoxLine> lines);
