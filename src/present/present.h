// present.h - the data menu and what it offers.
#pragma once

void disp_data(void);

// The Display choice: header and readings in a scrolling window over the data menu (its
// frame removed meanwhile), NOTES typed into the table; returns on Escape or right button.
void scroll_data(void);
