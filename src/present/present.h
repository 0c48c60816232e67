// present.h - the data menu and what it offers.
#pragma once

void disp_data(void);
