# Notes typed on a file read back: leaving the data menu gives the box, Escape on it
# leaves the file as it was and Ctrl-C then names the notes on stderr; typed again and
# saved from the box, the file holds the note; read and left untouched, no box. Real
# binary, real terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

# rec N NOTE - reading N as a 73-character record: its fields, the note, CR LF.
rec()
{
    printf '%-51s%-20s\r\n' "$(printf 'WED  05/%02d/93  08:%02d:00 AM    %3d    0' \
        $(( 20 - $1 )) $(( $1 * 2 )) $(( 100 + $1 )))" "$2"
}

# data_file NOTE0 - the header and 3 readings; reading 0 carries the note.
data_file()
{
    printf '%-70s\r\n' "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE"
    printf '%-70s\r\n' "  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789"
    printf '%-59s\r\n\r\n' "           MIN VAL: 100     MAX VAL: 102     AVG VAL: 101"
    printf '%s\r\n' "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES"
    printf '%s\r\n' "---    ----       ----      -----  -----  -------  --------------------"
    rec 0 "$1"
    rec 1 ""
    rec 2 ""
}

data_file "" > "$E2E_WORK/DIARY.DAT"
data_file "" > "$E2E_TMP/old.DAT"

# read_and_note TEXT - the file read, Display, TEXT typed on the first reading, back in
# the data menu, then Return.
read_and_note()
{
    e2e_to_main_menu
    e2e_keys r
    e2e_wait_text "Read METER Data File"
    e2e_keys Enter
    e2e_wait_text "Select Option"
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
data_file "Lunch" > "$E2E_TMP/want.DAT"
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
