# A download recorded with GLYMARK_TRACE against the simulated meter, then played back
# by metersim --replay --fast to the program doing the same: the data file saved from
# the replay is byte for byte the one saved from the recorded session, and the replay
# exits 0. Then a program that goes to the settings screen instead: the replay names
# the first command that differs (event number, recorded and received command) and
# exits 3.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

TRACE="$E2E_TMP/session.trace"

# download_and_save - from the title screen: download on COM 1, save under the proposed
# name, back to the main menu and out.
download_and_save()
{
    e2e_download_to_menu
    e2e_keys s
    e2e_wait_text "Save Data to Disk File"
    e2e_expect_at 10 36 "GL051996"
    e2e_keys Enter
    e2e_wait_gone "Save Data to Disk File"
    [ -f "$E2E_WORK/GL051996.DAT" ] || e2e_fail "GL051996.DAT was not written"
    e2e_keys r
    e2e_wait_text "MAIN MENU"
    e2e_quit_from_main_menu
    e2e_stop
}

# stop_replay - ends the replaying simulator; its exit status goes to $replay_rc.
stop_replay()
{
    kill "$E2E_METER_PID" 2>/dev/null
    wait "$E2E_METER_PID"
    replay_rc=$?
    E2E_METER_PID=""
}

# --- The recorded session ---
e2e_start_meter
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" GLYMARK_TRACE="$TRACE" -- "$GLYMARK_BIN"
download_and_save
e2e_stop_meter
mv "$E2E_WORK/GL051996.DAT" "$E2E_TMP/recorded.DAT"

[ "$(stat -c %a "$TRACE")" = 600 ] || e2e_fail "the trace has mode $(stat -c %a "$TRACE")"
echo "first lines of the trace:"
head -n 12 "$TRACE"
head -n 1 "$TRACE" | grep -q '^# glymark serial trace' || e2e_fail "no heading line"
grep -qE "^[0-9]+ open $E2E_METER_PORT\$" "$TRACE" || e2e_fail "no open event"
grep -qE '^[0-9]+ speed 9600$' "$TRACE" || e2e_fail "no speed event"
grep -qE '^[0-9]+ close$' "$TRACE" || e2e_fail "no close event"
# The bytes sent, one event each, are the commands the meter heard.
sent="$(sed -nE 's/^[0-9]+ > (.)$/\1/p' "$TRACE" | tr -d '\n')"
heard="$(grep -E '^DM' "$E2E_TMP/meter.log" | tr -d '\n')"
[ "$sent" = "$heard" ] || e2e_fail "trace sent \"$sent\", meter heard \"$heard\""
# Time stamps never go back.
sed -nE 's/^([0-9]+) .*/\1/p' "$TRACE" | sort -n -c || e2e_fail "time stamps out of order"

# --- The replay, the same keys ---
e2e_start_meter --replay "$TRACE" --fast
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
download_and_save
stop_replay
[ "$replay_rc" = 0 ] || e2e_fail "the replay exited $replay_rc: $(cat "$E2E_TMP/meter.log")"
cmp "$E2E_TMP/recorded.DAT" "$E2E_WORK/GL051996.DAT" ||
    e2e_fail "the replayed download saved another file"
echo "replay passed: GL051996.DAT the same $(stat -c %s "$E2E_TMP/recorded.DAT") bytes"
rm -f "$E2E_WORK/GL051996.DAT"

# --- A replay the program leaves: the settings screen instead of the download ---
# The connection confirms its speed with "DMSL?"; the download then begins "DMSL?",
# "DMSL0", then "DMF"; the settings screen asks for a setting where the recording has
# "DMF". The event number is that of the "D" of the recording's fourth command.
want_event="$(grep -v '^#' "$TRACE" | awk '$2 == ">" && $3 == "D" { n++ } n == 4 { print NR; exit }')"
: > "$E2E_TMP/meter.log"
e2e_start_meter --replay "$TRACE" --fast
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys v
e2e_wait_text "METER is attached, or Escape to abort"
e2e_keys 1
for (( i = 0; i < 150; i++ )); do
    kill -0 "$E2E_METER_PID" 2>/dev/null || break
    sleep 0.1
done
stop_replay
echo "diverging replay said:"
grep 'differs' "$E2E_TMP/meter.log"
[ "$replay_rc" = 3 ] || e2e_fail "the diverging replay exited $replay_rc"
grep -qF "at event $want_event (" "$E2E_TMP/meter.log" ||
    e2e_fail "not reported at event $want_event: $(cat "$E2E_TMP/meter.log")"
grep -qE 'recorded "DMF", received "DMS.."$' "$E2E_TMP/meter.log" ||
    e2e_fail "recorded and received command not named: $(cat "$E2E_TMP/meter.log")"
e2e_pass
