# The terminal is put back however the program ends; a small terminal gets a notice.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

start_on_title()
{
    e2e_start "$GLYMARK_BIN"
    e2e_wait_text "TERMS OF USAGE"
    [ "$(e2e_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
}

# Ctrl-C, SIGTERM and SIGHUP: restored, exit code 0.
start_on_title
e2e_keys C-c
e2e_expect_exit 0
e2e_check_restored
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

# Too small: a notice with the size needed and the size there is; keys wait meanwhile.
start_on_title
e2e_resize 60 20
e2e_wait_text "at least 80 x 25"
e2e_wait_text "60 x 20"
e2e_keys Escape
sleep 0.5
[ -f "$E2E_TMP/rc" ] && e2e_fail "a key was taken while the terminal was too small"
e2e_resize 80 25
e2e_expect_exit 0                               # the held Escape, read once big enough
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

e2e_pass
