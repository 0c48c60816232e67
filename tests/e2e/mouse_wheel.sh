# The mouse wheel in a real terminal: in the main menu it moves the bar as Down and Up
# do (two steps down and Enter opens "Read stored METER data"), and in the view it
# moves the marker a row a step and scrolls the list a line at its bottom.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

# A file of 20 readings (the view shows 17 rows).
e2e_data_file 20 > "$E2E_WORK/WHEEL.DAT"

e2e_start "$GLYMARK_BIN"
e2e_to_main_menu
# The bar (attribute 70) after each step: on the third item, the second, the third.
e2e_wheel 12 40 down
e2e_wheel 12 40 down
e2e_wait_attr 9 26 70
e2e_wheel 12 40 up
e2e_wait_attr 7 26 70
e2e_wheel 12 40 down
e2e_wait_attr 9 26 70
e2e_keys Enter
e2e_wait_text "Read METER Data File"
e2e_keys Enter
e2e_wait_text "Select Option"
e2e_keys d
e2e_wait_text "Press Escape to return to menu"
e2e_expect_at 7 4 ">WED  05/20/93  08:00:00 AM    100<"
e2e_wheel 12 60 down
e2e_wheel 12 60 down
e2e_wait_text ">WED  05/18/93  08:04:00 AM    102<"
e2e_expect_at 9 4 ">"
e2e_wheel 12 60 up
e2e_wait_text ">WED  05/19/93  08:02:00 AM    101<"
e2e_expect_at 8 4 ">"
# To the bottom row, then a step down scrolls the list one line.
for (( i = 0; i < 15; i++ )); do e2e_keys Down; done
e2e_wait_text ">WED  05/04/93  08:32:00 AM    116<"
e2e_wheel 12 60 down
e2e_wait_text ">WED  05/03/93  08:34:00 AM    117<"
e2e_expect_at 23 4 ">WED  05/03/93  08:34:00 AM    117<"
e2e_expect_at 7 4 " WED  05/19/93  08:02:00 AM    101"
e2e_keys Escape
e2e_wait_text "Select Option"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
