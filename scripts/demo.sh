#!/usr/bin/env bash
# Runs glymark against the meter simulator on a pseudo-terminal. Data files are kept in
# the current directory. Pass a scenario file to load other readings:
#   scripts/demo.sh [tools/metersim/scenarios/FILE]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" >/dev/null

log="$(mktemp -t metersim.XXXXXX.log)"
out="$(mktemp -t metersim.XXXXXX.out)"
args=(-l "$log")
[ $# -gt 0 ] && args+=(-s "$1")
"$here/build/metersim" "${args[@]}" >"$out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do                 # the simulator prints its port on its first line
    port="$(head -n 1 "$out")"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "${port:-}" ] || { echo "metersim did not start:"; cat "$out"; exit 1; }
GLYMARK_PORTS="$port" "$here/build/glymark"
echo "The simulator's log of the commands it received is in $log"
