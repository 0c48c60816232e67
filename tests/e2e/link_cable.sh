# The link on a real cable and adapter, in a real terminal against metersim on a pty:
# a meter slow to answer, junk at a speed change, the program stopped for 5 s in the
# middle of a download, an adapter pulled out and plugged back in, an echoing line.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

# meter KEY=VALUE... [-- metersim options] - the built-in meter with these scenario lines.
meter()
{
    "$METERSIM_BIN" -w "$E2E_TMP/meter.scn" || e2e_fail "metersim could not write its meter"
    while [ $# -gt 0 ] && [ "$1" != -- ]; do printf '%s\n' "$1" >> "$E2E_TMP/meter.scn"; shift; done
    [ "${1:-}" = -- ] && shift
    rm -f "$E2E_TMP/meter.log"
    e2e_start_meter -s "$E2E_TMP/meter.scn" "$@"
}

# The program's process id (the child of the pane's shell).
program_pid()
{
    local pane
    pane="$(e2e_tmux display -p -t e2e '#{pane_pid}')"
    pgrep -P "$pane" | head -n 1
}

finish()
{
    e2e_stop
    e2e_stop_meter
}

# A reply 2.5 s late: the meter's display lines come first; all 40 readings arrive.
late_reply()
{
    meter "reply_delay_ms = 2500"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_download_to_menu
    grep -qx DMP "$E2E_TMP/meter.log" || e2e_fail "no DMP sent"
    finish
}

# Junk with two carriage returns at every change to a wrong speed: the 2400 baud meter
# is still found at 2400.
junk_at_speed_change()
{
    meter "baud = 2400" "speed_garbage = 2"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_to_main_menu
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_keys 1
    e2e_wait_text "Communications established on port 1 at 2400 baud" 30
    e2e_wait_text "Select setting to modify" 15
    e2e_keys Escape
    e2e_wait_text "MAIN MENU" 10
    e2e_quit_from_main_menu
    finish
}

# The program stopped for 5 s while the dump comes in (SIGSTOP, then SIGCONT): the
# lines that came meanwhile are read, no timeout.
stopped_in_the_dump()
{
    meter "dump_line_gap_ms = 80"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_start_download
    e2e_poll 20 grep -qx DMP "$E2E_TMP/meter.log" || e2e_fail "no DMP sent"
    sleep 1
    local pid
    pid="$(program_pid)"
    [ -n "$pid" ] || e2e_fail "no program process"
    kill -STOP "$pid"
    sleep 5
    kill -CONT "$pid"
    e2e_wait_text "Save METER data to disk" 30
    [ "$(grep -cx DMP "$E2E_TMP/meter.log")" = 1 ] || e2e_fail "DMP sent again"
    finish
}

# The adapter pulled out and plugged back in at the same path: the next exchange opens
# it again and the settings screen comes up, without a restart.
replugged_adapter()
{
    meter -- --link "$E2E_TMP/ttyMETER"
    [ "$E2E_METER_PORT" = "$E2E_TMP/ttyMETER" ] || e2e_fail "metersim gave $E2E_METER_PORT"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_to_main_menu
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_keys 1
    e2e_wait_text "Select setting to modify" 30
    e2e_keys Escape
    e2e_wait_text "MAIN MENU" 10
    local old
    old="$(readlink "$E2E_TMP/ttyMETER")"
    kill -USR1 "$E2E_METER_PID"                 # pulled out
    e2e_poll 5 test ! -e "$E2E_TMP/ttyMETER" || e2e_fail "the link stayed"
    kill -USR2 "$E2E_METER_PID"                 # plugged back in
    e2e_poll 5 test -e "$E2E_TMP/ttyMETER" || e2e_fail "no new link"
    e2e_keys v
    e2e_wait_text "Select setting to modify" 30
    e2e_screen | grep -q "Transmit timeout" && e2e_fail "a timeout after the replug"
    e2e_keys Escape
    e2e_wait_text "MAIN MENU" 10
    e2e_quit_from_main_menu
    finish
}

# A line that echoes every command: the failure box says so.
echoed_commands()
{
    meter "echo = yes"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    e2e_to_main_menu
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_keys 1
    e2e_wait_text "Error - Unable to establish communications" 30
    e2e_wait_text "commands are echoed back" 5
    e2e_keys Escape
    e2e_wait_text "MAIN MENU" 10
    e2e_quit_from_main_menu
    finish
}

# All cases, or those named on the command line.
cases=("$@")
(( ${#cases[@]} )) || cases=(late_reply junk_at_speed_change stopped_in_the_dump replugged_adapter
                              echoed_commands)
for c in "${cases[@]}"; do "$c"; done
e2e_pass
