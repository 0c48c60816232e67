# Connection set-up in a real terminal against metersim on a pty: the speed search
# finds the meter at 9600 and at 300 baud and says so.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

SIM_PID=""
stop_sim() { [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; SIM_PID=""; }
trap 'stop_sim; _e2e_cleanup' EXIT

# start_sim BAUD - metersim at that speed; sets SIM_PATH.
start_sim()
{
    printf 'baud = %s\n' "$1" > "$E2E_TMP/meter.scn"
    "$METERSIM_BIN" -s "$E2E_TMP/meter.scn" -l "$E2E_TMP/meter.log" > "$E2E_TMP/sim.out" 2>"$E2E_TMP/sim.err" &
    SIM_PID=$!
    local i
    for (( i = 0; i < 50; i++ )); do
        SIM_PATH="$(head -n 1 "$E2E_TMP/sim.out" 2>/dev/null)"
        [ -n "$SIM_PATH" ] && return 0
        sleep 0.1
    done
    e2e_fail "metersim gave no pty path: $(cat "$E2E_TMP/sim.err")"
}

# connect BAUD TEXT - 'V', COM 1, then TEXT on inside row 8, column 5 of the
# connection window (screen row 14, column 14) in bright white on brown.
connect()
{
    start_sim "$1"
    e2e_start env GLYMARK_PORTS="$SIM_PATH" -- "$GLYMARK_BIN"
    e2e_wait_text "or ESCAPE to exit the program."
    e2e_keys Enter
    e2e_wait_text "MAIN MENU"
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_expect_at 8 37 "COM 1"
    e2e_keys 1
    e2e_wait_text "Establishing communications - please wait"
    e2e_wait_row 14 "$2" 40
    e2e_expect_at 14 14 "$2"
    e2e_expect_attr 14 14 6F ${#2}
    e2e_wait_text "Select setting to modify" 10   # then the settings screen, left at once
    e2e_keys Escape
    e2e_wait_text "MAIN MENU" 10
    e2e_keys x
    e2e_expect_exit 0
    e2e_check_restored
    stop_sim
    e2e_tmux kill-server >/dev/null 2>&1
}

connect 9600 "Communications established on port 1 at 9600 baud"
connect 300 "Communications established on port 1 at  300 baud"
e2e_pass
