# The terminal is put back however the program ends; a small terminal gets a notice.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

start_on_title()
{
    e2e_start "$GLYMARK_BIN"
    e2e_wait_text "TERMS OF USAGE"
    [ "$(e2e_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
}

# Ctrl-C, SIGTERM and SIGHUP: restored, exit code 0; nothing was unsaved, so nothing
# is said.
start_on_title
e2e_keys C-c
e2e_expect_exit 0
e2e_check_restored
e2e_screen | grep -q "glymark:" && e2e_fail "a word on stderr with nothing unsaved"
e2e_stop

for sig in TERM HUP; do
    start_on_title
    kill -s "$sig" "$(e2e_pid)"
    e2e_expect_exit 0
    e2e_check_restored
    e2e_stop
done

# A crash: restored, and the signal still ends the process (128 + its number).
for sig in SEGV ABRT; do
    start_on_title
    kill -s "$sig" "$(e2e_pid)"
    e2e_expect_exit $(( 128 + $(kill -l "$sig") ))
    e2e_check_restored
    e2e_stop
done

# Too small: a notice with the size needed and the size there is. Keys typed behind it
# are dropped with a bell: an Escape does not end the program once the size is right.
start_on_title
e2e_resize 60 20
e2e_wait_text "at least 80 x 25"
e2e_wait_text "60 x 20"
e2e_record
e2e_keys Escape
e2e_wait_output_count '\a' 1                    # the bell: the key was taken and dropped
[ -f "$E2E_TMP/rc" ] && e2e_fail "a key was taken while the terminal was too small"
e2e_resize 80 25
e2e_wait_text "or ESCAPE to exit the program."
e2e_expect_at 0 0 "┌"
e2e_expect_at 2 37 "GLYMARK"
# A key typed now is taken after the one behind the notice, had that been kept: the
# main menu coming up shows that the Escape never acted.
e2e_keys Enter
e2e_wait_text "MAIN MENU"
[ -f "$E2E_TMP/rc" ] && e2e_fail "the key typed behind the notice acted after the resize"
e2e_quit_from_main_menu
e2e_stop

# On the main menu: Down behind the notice does not move the bar.
start_on_title
e2e_keys Enter
e2e_wait_text "Select Option"
e2e_expect_attr 5 26 70
e2e_resize 70 25
e2e_wait_text "70 x 25"
e2e_record
e2e_keys Down Down
e2e_wait_output_count '\a' 1                    # taken and dropped (one bell for both)
e2e_resize 80 25
e2e_wait_text "Select Option"
e2e_expect_attr 5 26 70 26                      # the bar on the first item still
e2e_expect_attr 7 27 1F
# A Down typed now moves the bar one item: the two behind the notice never acted.
e2e_keys Down
e2e_wait_attr 7 26 70 19                        # "Download METER data" under the bar
e2e_expect_attr 5 26 1E                         # the first item's hot letter again
e2e_expect_attr 9 27 1F                         # the third item not under the bar
e2e_keys x
e2e_expect_exit 0
e2e_check_restored
e2e_stop

# Too small, then big enough again: the whole screen comes back.
start_on_title
e2e_resize 79 25
e2e_wait_text "79 x 25"
e2e_resize 80 25
e2e_wait_text "or ESCAPE to exit the program."
e2e_expect_at 0 0 "┌"
e2e_expect_attr 11 40 1F
e2e_keys Escape
e2e_expect_exit 0
e2e_check_restored
e2e_stop

# Started at 70 x 20, made 80 x 25, left: the terminal's own screen comes back as it
# was (here empty), without a row of the program's screens on it.
E2E_COLS=70 E2E_ROWS=20 e2e_start "$GLYMARK_BIN"
e2e_wait_text "70 x 20"
e2e_resize 80 25
e2e_wait_text "or ESCAPE to exit the program."
e2e_keys Escape
e2e_expect_exit 0
e2e_check_restored
e2e_expect_at 0 0 'E2E-SHELL$'
for (( r = 1; r < 25; r++ )); do
    [ -z "$(e2e_row "$r")" ] || e2e_fail "row $r left behind: $(e2e_row "$r")"
done
e2e_stop

# A terminal that cannot place the cursor: one line on stderr, exit code 0, nothing
# drawn (no escape sequence sent at all).
# The program starts once the recording is on.
e2e_start env TERM=dumb -- bash -c 'until [ -e "$1" ]; do sleep 0.05; done; exec "$0"' \
    "$GLYMARK_BIN" "$E2E_TMP/recording"
e2e_record
: > "$E2E_TMP/recording"
e2e_expect_exit 0
e2e_expect_row 0 "glymark: this terminal cannot move the cursor: a full-screen one is needed"
e2e_expect_row 1 'E2E-SHELL$'
[ "$(e2e_output_count '\033')" = 0 ] || e2e_fail "escape sequences sent to a dumb terminal"
[ -s "$E2E_TMP/output" ] || e2e_fail "nothing recorded"

e2e_pass
