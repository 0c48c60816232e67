// shell.h - the program's life: start-up, title screen, main menu, leaving.
#pragma once

// Runs the whole program on the console and clock already set up; returns when the user
// leaves (the caller ends the process with exit code 0).
void glymark_main(void);

// The DOS critical-error dialog: 1 retry, 0 cancel (installed as crit_hook).
int crit_error(int error_code, int dev_error);
const char *crit_message(int code);  // the dialog's text for a DOS error code

// What ending the program now would lose, as the line said on stderr after an ending
// signal ("" when nothing): readings downloaded or appended but not saved, notes typed
// on a saved or read file's readings and not saved, or an appended download not yet
// erased from the meter. Leaves no global changed.
int quit_note_text(char *out, int cap);
// Has the real terminal say that line after Ctrl-C, SIGTERM or SIGHUP.
void install_quit_note(void);
