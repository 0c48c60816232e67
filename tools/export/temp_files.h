// temp_files.h - the temporary files the export has made, removed when a signal ends it.
//
// An output is written to a temporary file beside it and renamed over it at the end, and
// the workbook is first made in a private file of its own: SIGINT, SIGTERM or SIGHUP
// in between would leave them behind. The paths are kept here beforehand (a signal
// handler may not allocate or take locks); the handler unlinks them and dies of the
// same signal.
#pragma once

// Installs the handlers (once). A signal ignored when the program started (a job a
// shell started in the background) stays ignored.
void temp_files_guard(void);
// Keeps path until temp_file_done; false when all places are taken or it is too long
// (the file then stays behind on a signal, as before).
bool temp_file_made(const char *path);
// The file was renamed or removed: nothing left to clean up for it.
void temp_file_done(const char *path);
