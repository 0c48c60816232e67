// present.h - the data menu and what it offers.
#pragma once

// The data menu: view, print, plot, save, append (offered for a fresh download only) or
// return. Leaving with readings never saved (buff_status 1, 4 or 5), or with notes typed
// since the table was read or saved (notes_changed), offers a save first. Leaves
// buff_status, the table and the header as the choices made them.
void disp_data(void);

// Display: the readings in a scrolling window over the data menu; NOTES typed into the
// table. A change to a reading's notes sets notes_changed; nothing else changes state.
void scroll_data(void);

// Prints the title, the header and the readings, then a form feed, after the user
// confirms in the print box; Escape or the right button stops it before the next
// character. Leaves no window open and changes no global but the title's file name.
void print_data(void);

// Sends one character once the printer is ready, offering the retry box when it stays
// at fault for 90 ticks, and looks for a cancel first. Returns 27 when cancelled (the
// character was not sent), else the last key read during the call, or 0.
unsigned char print_char(int out_char);
