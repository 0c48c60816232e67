# A traced program killed (SIGKILL) while it waits for the meter's reply: the trace holds
# every byte it sent up to the kill, its last line is the last byte sent, and every line
# is whole. The meter answers four commands (the connection's "DMSL?" that confirms the
# speed, then the download's three), then falls silent on "DMP".
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

TRACE="$E2E_TMP/killed.trace"
printf 'silent_after = 4\nidle_line_ms = 700\n' > "$E2E_TMP/meter.scn"
e2e_start_meter -s "$E2E_TMP/meter.scn" --readings 5
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" GLYMARK_TRACE="$TRACE" -- "$GLYMARK_BIN"
e2e_start_download
for (( i = 0; i < 100; i++ )); do
    grep -qx DMP "$E2E_TMP/meter.log" && break
    sleep 0.1
done
grep -qx DMP "$E2E_TMP/meter.log" || e2e_fail "the meter never heard DMP"
pid="$(e2e_pid)"
[ -n "$pid" ] || e2e_fail "no program to kill"
kill -KILL "$pid"
e2e_wait_exit >/dev/null

echo "last lines of the trace:"
tail -n 4 "$TRACE"
[ "$(tail -c 1 "$TRACE" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "the last line is cut"
tail -n 1 "$TRACE" | grep -qE '^[0-9]+ > P$' || e2e_fail "the trace does not end with the P of DMP"
grep -vE '^(#.*|[0-9]+ (open .+|speed [0-9]+|> .|< .+))$' "$TRACE" &&
    e2e_fail "lines that are not whole events"
sent="$(sed -nE 's/^[0-9]+ > (.)$/\1/p' "$TRACE" | tr -d '\n')"
heard="$(grep -E '^DM' "$E2E_TMP/meter.log" | tr -d '\n')"
[ "$sent" = "$heard" ] || e2e_fail "trace sent \"$sent\", meter heard \"$heard\""
e2e_pass
