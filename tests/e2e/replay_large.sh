# metersim --replay of a large recording (the download fixture over and over, 60 MB):
# the simulator reads it as it plays, so it holds little memory, sleeps in poll while
# nothing is connected, plays the first session to the program, and ends at once on
# SIGTERM or SIGINT.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

SESSIONS="$(cd "${E2E_DIR:-$(dirname "$0")}/../fixtures/sessions" && pwd)"
BIG="$E2E_TMP/large.trace"
E2E_TIMEOUT=20

# The fixture's events 10,000 times, each copy 10 s after the one before.
awk -v copies=10000 '
    /^#/ { next }
    { n++; t[n] = $1; sub(/^[0-9]+ /, ""); rest[n] = $0 }
    END { span = t[n] - t[1] + 10000000
          for (k = 0; k < copies; k++)
              for (i = 1; i <= n; i++) printf "%d %s\n", t[i] + k * span, rest[i] }' \
    "$SESSIONS/download.trace" > "$BIG"
size=$(stat -c %s "$BIG")
(( size > 60000000 )) || e2e_fail "the recording is only $size bytes"

# replay_start - the replay of the large recording: $REPLAY_PID, $REPLAY_PORT.
replay_start()
{
    local i
    rm -f "$E2E_TMP/replay.out"
    "$METERSIM_BIN" --replay "$BIG" --fast -l "$E2E_TMP/replay.log" \
        > "$E2E_TMP/replay.out" 2> "$E2E_TMP/replay.err" &
    REPLAY_PID=$!
    E2E_METER_PID=$REPLAY_PID                  # stopped with the script, however it ends
    for (( i = 0; i < 300; i++ )); do
        REPLAY_PORT="$(head -n 1 "$E2E_TMP/replay.out" 2>/dev/null)"
        [ -n "$REPLAY_PORT" ] && return 0
        kill -0 "$REPLAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "the replay gave no pty path: $(cat "$E2E_TMP/replay.err")"
}

# peak_rss_below KB - the replay's peak resident size so far is under KB kilobytes.
peak_rss_below()
{
    local hwm
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$REPLAY_PID/status")
    echo "peak resident size: $hwm kB"
    (( hwm < $1 )) || e2e_fail "the replay's peak resident size is $hwm kB"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$REPLAY_PID/stat"; }

# ends_within_2s SIGNAL STATUS - the replay ends within 2 s of SIGNAL, with STATUS.
ends_within_2s()
{
    local i rc
    kill "-$1" "$REPLAY_PID"
    for (( i = 0; i < 20; i++ )); do
        kill -0 "$REPLAY_PID" 2>/dev/null || break              # ended and reaped
        [ "$(awk '{ print $3 }' "/proc/$REPLAY_PID/stat" 2>/dev/null)" = Z ] && break
        sleep 0.1
    done
    (( i < 20 )) || e2e_fail "the replay still runs 2 s after SIG$1"
    wait "$REPLAY_PID"
    rc=$?
    E2E_METER_PID=""
    [ "$rc" = "$2" ] || e2e_fail "the replay ended with $rc after SIG$1, not $2"
}

# --- nobody connected: asleep, small; SIGINT ends it ---
replay_start
t0=$(cpu_ticks)
sleep 2
used=$(( $(cpu_ticks) - t0 ))
echo "CPU ticks in 2 s unconnected: $used"
(( used < 20 )) || e2e_fail "the replay used $used ticks of CPU in 2 s with nothing connected"
peak_rss_below 100000
ends_within_2s INT 4

# --- the first session of the recording played to the program; then SIGTERM ---
replay_start
e2e_start env GLYMARK_PORTS="$REPLAY_PORT" -- "$GLYMARK_BIN"
e2e_download_to_menu
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
f="$(ls "$E2E_WORK"/*.DAT 2>/dev/null | head -n 1)"
[ -n "$f" ] || e2e_fail "no data file was written"
[ "$(stat -c %s "$f")" = $((345 + 73 * 40)) ] || e2e_fail "${f##*/} is $(stat -c %s "$f") bytes"
e2e_keys r
e2e_wait_text "MAIN MENU"
peak_rss_below 100000
ends_within_2s TERM 4
grep -q "stopped before the end of the recording" "$E2E_TMP/replay.log" ||
    e2e_fail "the replay's log does not say it stopped early: $(tail -n 3 "$E2E_TMP/replay.log")"
e2e_quit_from_main_menu
e2e_pass
