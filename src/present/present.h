// present.h - the data menu and what it offers.
#pragma once

void disp_data(void);

// Display: the readings in a scrolling window over the data menu; NOTES typed into the table.
void scroll_data(void);
