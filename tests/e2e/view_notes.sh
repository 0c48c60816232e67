# Notes typed in the scrolling view reach the data file: a file of 20 readings read,
# Display opened, a note typed on one reading, a click on another and a letter there,
# a line scroll at the bottom of the list, Escape, then saved over the same file: the
# file holds exactly the old bytes with those two notes. Real binary, real terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

e2e_data_file 20 > "$E2E_WORK/NOTES.DAT"
[ "$(stat -c %s "$E2E_WORK/NOTES.DAT")" = $(( 345 + 20 * 73 )) ] || e2e_fail "bad test file"

e2e_start "$GLYMARK_BIN"
e2e_to_main_menu
e2e_read_file_to_menu
e2e_keys d
e2e_wait_text "Display Data File: NOTES"
e2e_wait_text "Press Escape to return to menu"

# Screen row = window row + 1, screen column = window column + 3.
e2e_expect_at 7 4 ">WED  05/20/93  08:00:00 AM    100<"
e2e_keys Down
e2e_type "Hello there"
e2e_wait_text "Hello there"
e2e_expect_at 8 56 "Hello there"
e2e_expect_at 7 4 " "
e2e_expect_at 8 4 ">"
e2e_expect_attr 8 56 1F 11

# A click on row 11 left of the NOTES lands on their first column.
e2e_click 12 20
e2e_type "x"
e2e_wait_text "x        "
e2e_expect_at 12 4 ">WED  05/15/93  08:10:00 AM    105<"
e2e_expect_at 12 56 "x"

# Down on the last list row scrolls: reading 17 at the bottom, reading 1 on top.
e2e_keys Home
for (( i = 0; i < 17; i++ )); do e2e_keys Down; done
e2e_wait_text "08:34:00 AM    117"
e2e_expect_at 7 4 " WED  05/19/93  08:02:00 AM    101    0             Hello there"
e2e_expect_at 23 4 ">WED  05/03/93  08:34:00 AM    117<"

e2e_keys Escape
e2e_wait_text "Select Option"
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_text "File Name already exists"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"

e2e_data_file 20 1:"Hello there" 5:x > "$E2E_TMP/want.DAT"
cmp "$E2E_TMP/want.DAT" "$E2E_WORK/NOTES.DAT" || e2e_fail "the saved file is not the old one with the notes"

e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
