// shell.h - the program's life: start-up, title screen, main menu, leaving.
#pragma once

// Runs the whole program on the console and clock already set up; returns when the user
// leaves (the caller ends the process with exit code 0).
void glymark_main(void);

// The DOS critical-error dialog: 1 retry, 0 cancel (installed as crit_hook).
int crit_error(int error_code, int dev_error);
const char *crit_message(int code);  // the dialog's text for a DOS error code
