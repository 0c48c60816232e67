#!/usr/bin/env bash
# Writes the data-file fuzz target's seed corpus: files saved by the real program from
# the simulated meter's downloads (the built-in meter, a European mmol/L one, a full
# one), and the header alone of one of them (a table without readings, which no download
# gives), each behind the two bytes of the fuzz input (readings downloaded for
# the append, the answers). Run it from anywhere after a build; it writes into
# data_corpus/ beside itself.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export E2E_DIR="$root/tests/e2e"
GLYMARK_BIN="${GLYMARK_BIN:-$root/build/glymark}"
METERSIM_BIN="${METERSIM_BIN:-$root/build/metersim}"
source "$E2E_DIR/lib.sh"
set +u
meter=
trap '[ -n "$meter" ] && kill $meter 2>/dev/null; _e2e_cleanup' EXIT

# saved SCENARIO|builtin - downloads from that meter and saves under the proposed name;
# prints the saved file's path.
saved()
{
    rm -f "$E2E_WORK"/*.DAT
    local opts=()
    [ "$1" != builtin ] && opts=(-s "$root/tools/metersim/scenarios/$1")
    "$METERSIM_BIN" "${opts[@]}" >"$E2E_TMP/meter.out" 2>/dev/null &
    meter=$!
    local port=
    for _ in $(seq 50); do
        port="$(head -n1 "$E2E_TMP/meter.out" 2>/dev/null)"; [ -n "$port" ] && break; sleep 0.1
    done
    e2e_start env GLYMARK_PORTS="$port" -- "$GLYMARK_BIN" >&2
    e2e_wait_text "or ESCAPE to exit the program." >&2
    e2e_keys Enter; e2e_wait_text "MAIN MENU" >&2
    e2e_keys d; e2e_wait_text "COM 1" >&2
    e2e_keys Enter; e2e_wait_text "Press any key to start" 30 >&2
    e2e_keys Enter; e2e_wait_text "Save METER data to disk" 60 >&2
    e2e_keys s; e2e_wait_text "Save Data to Disk File" >&2
    e2e_keys Enter; e2e_wait_gone "Save Data to Disk File" >&2
    e2e_keys r; e2e_wait_text "MAIN MENU" >&2
    e2e_keys x; e2e_wait_exit >/dev/null
    e2e_stop
    kill "$meter"; wait "$meter" 2>/dev/null || true; meter=
    ls "$E2E_WORK"/*.DAT
}

# seed NAME DOWNLOADED ANSWERS FILE
seed() { { printf "\\x$(printf %02x "$2")\\x$(printf %02x "$3")"; cat "$4"; } > "$here/data_corpus/$1"; }

mkdir -p "$here/data_corpus"
f="$(saved builtin)";          seed mg_40 10 0 "$f"; seed mg_40_room_warning 250 0 "$f"
                                seed mg_40_boxes_escaped 250 1 "$f"
f="$(saved mmol_dmy_24h.txt)"; seed mmol_dmy_24h 3 0 "$f"
f="$(saved full250.txt)";      seed mg_full_250 5 0 "$f"
f="$(saved builtin)";          head -c 345 "$f" > "$E2E_TMP/header.DAT"
seed mg_header_only 7 0 "$E2E_TMP/header.DAT"; seed mg_header_only_list_escaped 7 2 "$E2E_TMP/header.DAT"
ls -l "$here/data_corpus"
