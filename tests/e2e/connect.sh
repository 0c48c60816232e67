# Connection set-up in a real terminal against metersim on a pty: the speed search
# finds the meter at 9600 and at 300 baud and says so.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"
E2E_METER_IDLE_MS=""        # the search at the meter's own pace of idle lines

# connect BAUD TEXT - 'V', COM 1, then TEXT on inside row 8, column 5 of the
# connection window (screen row 14, column 14) in bright white on brown.
connect()
{
    printf 'baud = %s\n' "$1" > "$E2E_TMP/meter.scn"
    e2e_start_meter -s "$E2E_TMP/meter.scn"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_to_main_menu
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
    e2e_quit_from_main_menu
    e2e_stop_meter
    e2e_tmux kill-server >/dev/null 2>&1
}

connect 9600 "Communications established on port 1 at 9600 baud"
connect 300 "Communications established on port 1 at  300 baud"
e2e_pass
