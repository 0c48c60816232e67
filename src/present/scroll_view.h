// scroll_view.h - what the scrolling view's files share: the state of one visit, the
// drawing steps and the key actions.
//
// Screen and table meet like this: list row r (6 to 22) shows reading top_line + r - 6,
// and window column c of a list row shows record character c - 2, so the NOTES field
// (record characters 51 to 70) is window columns 53 to 72.
#pragma once
#include "readings/table.h"

constexpr int LIST_TOP = 6, LIST_BOTTOM = 22, LIST_ROWS = 17;
constexpr int NOTES_FIRST = 53, NOTES_LAST = 72;     // window columns of the NOTES field
constexpr int NOTES_REC = 51;                         // its first record character

// The state of one visit; nothing of it outlives the call.
struct ScrollView {
    int top_line;                 // reading shown in list row 6
    int curr_row;                 // window row of the marker and the cursor, 6 to 22
    int curr_col;                 // window column of the cursor, 53 to 72
    int ins_mode;                 // 0 overtype, 1 insert
    unsigned char kb_char;        // the key just read, or 0 for an extended key ...
    unsigned char kb_char2;       // ... whose scan code is then here
    char title_string[32];        // working copy of the title
    // Notes typed on list rows below the last reading. Those rows are no readings, so
    // what is typed there is shown but kept here, never in the table: the table's
    // records and its zero byte after them stay as they are.
    char spare[LIST_ROWS][REC_LEN];
    bool mouse_scroll;            // the last action was a scroll by the held left button
};

// The record behind list row `row`: a reading of the table, or the row's spare line.
char *view_record(ScrollView *v, int row);

// Clears the list area and writes the readings from top_line; forgets the spare lines.
void draw_list(ScrollView *v);

// Writes the reading or spare line of list row `row` from column 2.
void show_line(ScrollView *v, int row);

// Takes the row marker off curr_row, or puts it there.
void marker_off(const ScrollView *v);
void marker_on(const ScrollView *v);

// Moves the marker to `row` and the cursor to (row, col), without scrolling.
void move_to(ScrollView *v, int row, int col);

// Waits for the next key or mouse action and leaves it in kb_char / kb_char2; a click
// on a list row is acted on inside the wait.
void scroll_wait(ScrollView *v);

// Acts on kb_char / kb_char2. Returns false for Escape (the view closes).
bool scroll_key(ScrollView *v);

// Home: the list from the first reading, marker on row 6, cursor at column 53.
void key_home(ScrollView *v);
