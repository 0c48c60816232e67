# cable_e2e.sh - e2e helpers for downloads through a cable that changes the meter's
# bytes (tests/support/cable_proxy.py between the program's pty and the simulator's).
# Source it after lib.sh:
#     source "$E2E_DIR/../support/cable_e2e.sh"
#     cable_download "$E2E_TMP/clean.DAT"                      # a clean run
#     cable_download "$E2E_TMP/nul.DAT" --insert 3:12 '\x00'   # a NUL in reading 2
#     cable_same_file "$E2E_TMP/clean.DAT" "$E2E_TMP/nul.DAT"
# CABLE_SCENARIO (a scenario file) sets the meter; default the built-in meter.
# CABLE_BOX (a text) makes cable_download expect a box with that text before the data
# menu, and answer it.

CABLE_PROXY="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cable_proxy.py"
CABLE_PID=""
CABLE_PORT=""
CABLE_SCENARIO="${CABLE_SCENARIO:-}"
CABLE_BOX="${CABLE_BOX:-}"

cable_stop()
{
    if [ -n "$CABLE_PID" ]; then
        kill "$CABLE_PID" 2>/dev/null
        wait "$CABLE_PID" 2>/dev/null
    fi
    CABLE_PID=""
}
trap 'cable_stop; _e2e_cleanup' EXIT

# cable_start [proxy options] - the cable on the running meter ($E2E_METER_PORT); its
# pty path goes to $CABLE_PORT.
cable_start()
{
    cable_stop
    rm -f "$E2E_TMP/cable.out"
    python3 "$CABLE_PROXY" "$E2E_METER_PORT" "$@" >"$E2E_TMP/cable.out" 2>"$E2E_TMP/cable.err" &
    CABLE_PID=$!
    local i
    for (( i = 0; i < 50; i++ )); do
        CABLE_PORT="$(head -n 1 "$E2E_TMP/cable.out" 2>/dev/null)"
        [ -n "$CABLE_PORT" ] && return 0
        sleep 0.1
    done
    e2e_fail "the cable gave no pty path: $(cat "$E2E_TMP/cable.err")"
}

# cable_download OUT [proxy options] - a fresh meter and program, a download through
# the cable, saved under the proposed name; the file is copied to OUT.
cable_download()
{
    local out=$1
    shift
    if [ -n "$CABLE_SCENARIO" ]; then e2e_start_meter -s "$CABLE_SCENARIO"; else e2e_start_meter; fi
    cable_start "$@"
    rm -f "$E2E_WORK"/*.DAT
    e2e_start env GLYMARK_PORTS="$CABLE_PORT" -- "$GLYMARK_BIN"
    e2e_start_download
    if [ -n "$CABLE_BOX" ]; then
        e2e_wait_text "$CABLE_BOX" 60
        e2e_screen > "$E2E_TMP/box.txt"
        e2e_keys Enter
    fi
    e2e_wait_text "Save METER data to disk" 60
    e2e_keys s
    e2e_wait_text "Save Data to Disk File"
    e2e_keys Enter
    e2e_wait_gone "Save Data to Disk File"
    local f
    f="$(ls "$E2E_WORK"/*.DAT 2>/dev/null | head -n 1)"
    [ -n "$f" ] || e2e_fail "no data file was written"
    cp "$f" "$out"
    e2e_keys r
    e2e_wait_text "MAIN MENU"
    e2e_quit_from_main_menu
    e2e_stop
    cable_stop
    e2e_stop_meter
}

# cable_same_file A B [FROM] - the two data files are the same byte for byte from
# offset FROM on (default 0), apart from the download's date and time in the header
# (the meter's clock runs on between the runs).
cable_same_file()
{
    python3 - "$1" "$2" "${3:-0}" <<'PY' || e2e_fail "$2 differs from $1"
import sys
a, b = (bytearray(open(p, "rb").read()) for p in sys.argv[1:3])
start = int(sys.argv[3])
for f in (a, b):
    f[8:16] = b" " * 8          # the meter's date at download time
    f[25:36] = b" " * 11        # its time
a, b = a[start:], b[start:]
if a != b:
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    print("%d vs %d bytes, first difference at %d: %r / %r" %
          (len(a), len(b), at + start, bytes(a[at:at + 40]), bytes(b[at:at + 40])), file=sys.stderr)
    sys.exit(1)
PY
}
