#!/usr/bin/env bash
# Runs glymark against the meter simulator on a pseudo-terminal, no meter needed:
#   scripts/demo.sh [tools/metersim/scenarios/FILE]
# On a fresh machine it installs the missing Debian packages first; it builds only the
# program and the simulator (build/). The program runs in a scratch directory of its
# own (never the checkout) with everything it may write there: the data files, the
# patient name, a printer (file:) and, where no terminal graphics or X display works,
# the plot as a PNG. The end says where each of them is.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
scenario=""
if [ $# -gt 0 ]; then
    [ -f "$1" ] || { echo "demo.sh: no scenario file $1" >&2; exit 2; }
    scenario="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
fi

echo "demo.sh: checking the Debian packages (installs the missing ones with apt-get)"
"$here/scripts/setup.sh" --packages-only

echo "demo.sh: building glymark and metersim in build/ (well under a minute the first time; later runs only check it)"
if [ ! -f "$here/build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$here/build" -j"${JOBS:-$(nproc)}" --target glymark metersim

dir="$(mktemp -d "${TMPDIR:-/tmp}/glymark-demo.XXXXXX")"
log="$dir/metersim.log"
out="$dir/metersim.out"
args=(-l "$log")
[ -n "$scenario" ] && args+=(-s "$scenario")
"$here/build/metersim" "${args[@]}" >"$out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do                 # the simulator prints its port on its first line
    port="$(head -n 1 "$out")"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "${port:-}" ] || { echo "metersim did not start:"; cat "$out"; exit 1; }

# A printer and a graphics output the user set are kept; otherwise the printout is a
# file here, and the plot goes to the first adapter detection finds, else a PNG here.
printer="${GLYMARK_PRINTER-file:$dir/printout.txt}"
graphics="${GLYMARK_GRAPHICS-detect,png:$dir/plot.png}"
(
    cd "$dir"
    GLYMARK_PORTS="$port" GLYMARK_PRINTER="$printer" GLYMARK_GRAPHICS="$graphics" \
        XDG_CONFIG_HOME="$dir/config" "$here/build/glymark"
) || true

echo
echo "The demo's files are in $dir:"
shopt -s nullglob nocaseglob
for f in "$dir"/*.dat; do printf '  %-14s a data file saved\n' "${f##*/}"; done
shopt -u nullglob nocaseglob
[ -f "$dir/printout.txt" ] &&
    printf '  %-14s the printout, code page 437: iconv -f CP437 -t UTF-8 FILE\n' printout.txt
[ -f "$dir/plot.png" ] && printf '  %-14s the last plot\n' plot.png
printf '  %-14s every command the simulator received\n' metersim.log
[ -f "$dir/config/glymark/patient" ] && printf '  %-14s the patient name\n' config/glymark/patient
exit 0
