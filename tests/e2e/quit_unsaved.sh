# Ending the program with a download not saved: Ctrl-C and SIGTERM put the terminal
# back and then say on stderr how many readings were lost and that the meter still holds
# them; SIGHUP says the same. Real binary, real terminal, the simulated meter (its 40
# built-in readings) on a pseudo-terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

e2e_start_meter
port="$E2E_METER_PORT"

lost="glymark: 40 downloaded readings were not saved; the METER still holds them"

# Ctrl-C, then SIGTERM: the line comes after the terminal is back, on its own screen.
for how in C-c TERM; do
    e2e_start env GLYMARK_PORTS="$port" -- "$GLYMARK_BIN"
    e2e_download_to_menu
    if [ "$how" = C-c ]; then e2e_keys C-c; else kill -s TERM "$(e2e_pid)"; fi
    e2e_expect_exit 0
    e2e_check_restored
    e2e_expect_row 0 "$lost"
    e2e_expect_row 1 'E2E-SHELL$'
    e2e_stop
done

# SIGHUP: the same line (stderr kept in a file here, as a hung-up terminal shows none).
e2e_start env GLYMARK_PORTS="$port" -- bash -c 'exec "$0" 2>"$1"' "$GLYMARK_BIN" "$E2E_TMP/err"
e2e_download_to_menu
kill -s HUP "$(e2e_pid)"
e2e_expect_exit 0
e2e_check_restored
[ "$(cat "$E2E_TMP/err")" = "$lost" ] || e2e_fail "stderr after SIGHUP: $(cat "$E2E_TMP/err")"
e2e_stop

# Saved: nothing is lost, nothing is said.
e2e_start env GLYMARK_PORTS="$port" -- "$GLYMARK_BIN"
e2e_download_to_menu
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
e2e_keys C-c
e2e_expect_exit 0
e2e_check_restored
e2e_screen | grep -q "glymark:" && e2e_fail "a word on stderr after the readings were saved"

e2e_pass
