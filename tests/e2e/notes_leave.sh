# Notes typed on a file read back: leaving the data menu gives the box, Escape on it
# leaves the file as it was and Ctrl-C then names the notes on stderr; typed again and
# saved from the box, the file holds the note; read and left untouched, no box. Real
# binary, real terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

# 3 readings, no notes.
e2e_data_file 3 > "$E2E_WORK/DIARY.DAT"
e2e_data_file 3 > "$E2E_TMP/old.DAT"

# read_and_note TEXT - the file read, Display, TEXT typed on the first reading, back in
# the data menu, then Return.
read_and_note()
{
    e2e_to_main_menu
    e2e_read_file_to_menu
    e2e_keys d
    e2e_wait_text "Press Escape to return to menu"
    [ -n "$1" ] && e2e_type "$1"
    [ -n "$1" ] && e2e_wait_text "$1"
    e2e_keys Escape
    e2e_wait_text "Select Option"
    e2e_keys r
}

# Typed, Escape on the box: the file unchanged; Ctrl-C names the notes.
e2e_start "$GLYMARK_BIN"
read_and_note "Lunch"
e2e_wait_text "saved to disk yet"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
cmp "$E2E_TMP/old.DAT" "$E2E_WORK/DIARY.DAT" || e2e_fail "the file changed without a save"
e2e_keys C-c
e2e_expect_exit 0
e2e_check_restored
e2e_expect_row 0 "glymark: notes typed on the readings of DIARY.DAT were not saved"
e2e_stop

# Typed, a key on the box: the save dialog over the same file, then overwrite.
e2e_start "$GLYMARK_BIN"
read_and_note "Lunch"
e2e_wait_text "saved to disk yet"
e2e_keys Enter
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_text "File Name already exists"
e2e_keys Enter
e2e_wait_text "MAIN MENU"
e2e_data_file 3 0:Lunch > "$E2E_TMP/want.DAT"
cmp "$E2E_TMP/want.DAT" "$E2E_WORK/DIARY.DAT" || e2e_fail "the saved file is not the old one with the note"
e2e_keys C-c
e2e_expect_exit 0
e2e_check_restored
e2e_screen | grep -q "glymark:" && e2e_fail "a word on stderr after the notes were saved"
e2e_stop

# Read and left untouched: straight back to the main menu.
e2e_start "$GLYMARK_BIN"
read_and_note ""
e2e_wait_text "MAIN MENU"
e2e_screen | grep -q "saved to disk yet" && e2e_fail "a box for a file left untouched"
e2e_quit_from_main_menu
e2e_pass
