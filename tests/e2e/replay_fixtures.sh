# Every recorded session in tests/fixtures/sessions played back by metersim --replay
# --fast to the program doing what was done while it was recorded: each replay meets
# its whole recording (exit 0) and the program shows what it showed then.
#
# RECORD_FIXTURES=1 records them anew against the simulated meter (the built-in meter
# with each session's changes, below) into the fixture folder. A real meter's session is added the same
# way: record it with GLYMARK_TRACE, put it in the folder and a function here that
# does what was done.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
source "${E2E_DIR:-$(dirname "$0")}/../support/cable_e2e.sh"   # cable_same_file
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

SESSIONS="$(cd "${E2E_DIR:-$(dirname "$0")}/../fixtures/sessions" && pwd)"
E2E_TIMEOUT=20

menu_ready() { e2e_wait_row 21 "Select setting to modify" 30; }

# save_checked RECORDS - saves the download under its proposed name; the file holds
# RECORDS readings; back to the main menu.
save_checked()
{
    e2e_keys s
    e2e_wait_text "Save Data to Disk File"
    e2e_keys Enter
    e2e_wait_gone "Save Data to Disk File"
    local f size
    f="$(ls "$E2E_WORK"/*.DAT 2>/dev/null | head -n 1)"
    [ -n "$f" ] || e2e_fail "no data file was written"
    size=$(stat -c %s "$f")
    [ "$size" = $((345 + 73 * $1)) ] || e2e_fail "${f##*/} is $size bytes, not $((345 + 73 * $1))"
    e2e_keys r
    e2e_wait_text "MAIN MENU"
}

# --- the sessions: scenario for recording, then what the user did ---
scenario_download() { :; }
session_download()
{
    e2e_download_to_menu
    save_checked 40
    cp "$E2E_WORK"/*.DAT "$E2E_TMP/download.DAT"     # what the cable sessions must give
    rm -f "$E2E_WORK"/*.DAT
}

# A cable's worst deviations of the dump (metersim's cable keys): the saved file is the
# plain download's, byte for byte apart from the download's date and time.
session_cable()
{
    e2e_download_to_menu
    save_checked 40
    cable_same_file "$E2E_TMP/download.DAT" "$(ls "$E2E_WORK"/*.DAT | head -n 1)"
    rm -f "$E2E_WORK"/*.DAT
}
scenario_nul_in_reading() { printf 'nul_in_line = 5\n'; }
session_nul_in_reading() { session_cable; }
scenario_cr_only() { printf 'line_end = cr\n'; }
session_cr_only() { session_cable; }
scenario_cr_cr_lf() { printf 'line_end = crcrlf\n'; }
session_cr_cr_lf() { session_cable; }

scenario_damaged_line() { printf 'damaged_line = 3\n'; }
session_damaged_line()
{
    e2e_download_to_menu
    save_checked 40
    grep -qaF INV "$E2E_WORK"/*.DAT || e2e_fail "the damaged reading is not marked INV"
    rm -f "$E2E_WORK"/*.DAT
}

scenario_settings_edit() { :; }
session_settings_edit()
{
    e2e_to_main_menu
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_keys 1
    menu_ready
    e2e_expect_at 10 17 "MG/DL "
    e2e_keys u
    e2e_wait_row 21 "Select new value"
    e2e_keys m
    menu_ready
    e2e_expect_at 10 17 "MMOL/L"
    e2e_keys Escape
    e2e_wait_text "MAIN MENU"
}

scenario_speed_2400() { printf 'baud = 2400\nidle_line_ms = 700\n'; }
session_speed_2400()
{
    e2e_to_main_menu
    e2e_keys v
    e2e_wait_text "METER is attached, or Escape to abort"
    e2e_keys 1
    e2e_wait_text "Communications established on port 1 at 2400 baud" 30
    menu_ready
    e2e_expect_row 14 "baud Rate: 2400"
    e2e_keys Escape
    e2e_wait_text "MAIN MENU"
}

NAMES=(download damaged_line settings_edit speed_2400 nul_in_reading cr_only cr_cr_lf)

if [ "${RECORD_FIXTURES:-}" = 1 ]; then
    # RECORD_ONLY="a b" records only those (the cable sessions after "download").
    for name in ${RECORD_ONLY:-"${NAMES[@]}"}; do
        # The built-in meter (its readings, its fixed clock) with the session's changes.
        "$METERSIM_BIN" -w "$E2E_TMP/$name.scn" || e2e_fail "metersim -w failed"
        "scenario_$name" >> "$E2E_TMP/$name.scn"
        e2e_start_meter -s "$E2E_TMP/$name.scn"
        rm -f "$E2E_TMP/$name.trace"
        e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" GLYMARK_TRACE="$E2E_TMP/$name.trace" -- "$GLYMARK_BIN"
        "session_$name"
        e2e_quit_from_main_menu
        e2e_stop
        e2e_stop_meter
        cp "$E2E_TMP/$name.trace" "$SESSIONS/$name.trace"
        echo "recorded $name: $(grep -vc '^#' "$SESSIONS/$name.trace") events"
    done
    e2e_pass
fi

# replay NAME [--fast] - the program does session NAME against its replay; exit 0 wanted.
replay()
{
    local name=$1 rc
    shift
    [ -f "$SESSIONS/$name.trace" ] || e2e_fail "no fixture $name.trace"
    : > "$E2E_TMP/meter.log"
    e2e_start_meter --replay "$SESSIONS/$name.trace" "$@"
    e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
    "session_$name"
    e2e_quit_from_main_menu
    e2e_stop
    kill "$E2E_METER_PID" 2>/dev/null
    wait "$E2E_METER_PID"
    rc=$?
    E2E_METER_PID=""
    [ "$rc" = 0 ] || e2e_fail "replay of $name $* exited $rc: $(tail -n 3 "$E2E_TMP/meter.log")"
    echo "replay of $name $* passed: $(grep -c '^DM' "$E2E_TMP/meter.log") commands met"
}

# A replay stopped before the program met its recording says so in its status.
e2e_start_meter --replay "$SESSIONS/download.trace" --fast
sleep 0.3
kill "$E2E_METER_PID"
wait "$E2E_METER_PID"
rc=$?
E2E_METER_PID=""
[ "$rc" = 4 ] || e2e_fail "a replay nobody met exited $rc, not 4"
grep -qF "stopped before the end of the recording" "$E2E_TMP/meter.log" ||
    e2e_fail "the unfinished replay did not say so"

for name in "${NAMES[@]}"; do replay "$name" --fast; done
# Once with the recorded gaps: the download paced as the meter sent it.
replay download
e2e_pass
