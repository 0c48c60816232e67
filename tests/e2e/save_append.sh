# A download saved under the proposed name, read back after a new start and saved
# again: the file comes out byte for byte the same. Real binary, real terminal, the
# simulated meter on a pseudo-terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

"$METERSIM_BIN" -l "$E2E_TMP/meter.log" >"$E2E_TMP/meter.out" 2>&1 &
meter=$!
trap 'kill $meter 2>/dev/null; _e2e_cleanup' EXIT
for _ in $(seq 50); do
    port="$(head -n1 "$E2E_TMP/meter.out" 2>/dev/null)"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "${port:-}" ] || e2e_fail "metersim did not start"

# --- Download, save under the proposed name (the meter's date 05/19/96) ---
e2e_start env GLYMARK_PORTS="$port" -- "$GLYMARK_BIN"
e2e_wait_text "or ESCAPE to exit the program."
e2e_keys Enter
e2e_wait_text "MAIN MENU"
e2e_keys d
e2e_wait_text "COM 1" 
e2e_keys Enter
e2e_wait_text "Press any key to start" 30
e2e_keys Enter
e2e_wait_text "Save METER data to disk" 60
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_expect_at 10 36 "GL051996"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
[ -f "$E2E_WORK/GL051996.DAT" ] || e2e_fail "GL051996.DAT was not written"
size=$(stat -c %s "$E2E_WORK/GL051996.DAT")
[ "$size" = $((345 + 73 * 40)) ] || e2e_fail "file is $size bytes"
cp "$E2E_WORK/GL051996.DAT" "$E2E_TMP/first.DAT"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_stop

# --- A new start: 'R' lists and loads it; saving it again gives the same bytes ---
e2e_start env GLYMARK_PORTS="$port" -- "$GLYMARK_BIN"
e2e_wait_text "or ESCAPE to exit the program."
e2e_keys Enter
e2e_wait_text "MAIN MENU"
e2e_keys r
e2e_wait_text "Read METER Data File"
e2e_expect_at 2 1 "GL051996"
e2e_keys Enter
e2e_wait_text "Save METER data to disk"
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_expect_at 10 36 "GL051996"
e2e_keys Enter
e2e_wait_text "File Name already exists"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
cmp "$E2E_TMP/first.DAT" "$E2E_WORK/GL051996.DAT" || e2e_fail "the file changed on the way"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_pass
