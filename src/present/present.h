// present.h - the data menu and what it offers.
#pragma once

// The data menu: view, print, plot, save, append (offered for a fresh download only) or
// return. Leaving with readings never saved (buff_status 1, 4 or 5) offers a save
// first. Leaves buff_status, the table and the header as the choices made them.
void disp_data(void);
