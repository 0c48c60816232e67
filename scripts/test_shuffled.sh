#!/usr/bin/env bash
# Runs every unit and scenario test program of a build whole, in shuffled order and
# REPEAT times over, so that a test leaning on what another left behind (a cached
# list, an environment variable, a file) shows up. Exits non-zero when any fails.
#
# Usage: scripts/test_shuffled.sh [BUILD_DIR] [REPEAT]   (default build, 3)
# JOBS: programs run side by side (default 4). SHUFFLE_SKIP: programs to leave out,
# separated by spaces.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
export SHUFFLE_REPEAT="${2:-3}"
export SHUFFLE_LOGS="$(mktemp -d "${TMPDIR:-/tmp}/glymark-shuffle.XXXXXX")"
trap 'rm -rf "$SHUFFLE_LOGS"' EXIT

bins=()
for bin in "$build"/unit_*_test "$build"/scenario_*_test; do
    [ -x "$bin" ] || continue
    case " ${SHUFFLE_SKIP:-} " in *" $(basename "$bin") "*) continue ;; esac
    bins+=("$bin")
done
[ ${#bins[@]} -gt 0 ] || { echo "test_shuffled.sh: no test programs in $build" >&2; exit 1; }

# One program: its log kept, a file FAILED left beside it when it fails.
run_one() {
    local name log
    name="$(basename "$1")"
    log="$SHUFFLE_LOGS/$name.log"
    "$1" --gtest_shuffle --gtest_repeat="$SHUFFLE_REPEAT" > "$log" 2>&1 ||
        touch "$SHUFFLE_LOGS/$name.FAILED"
}
export -f run_one
printf '%s\n' "${bins[@]}" | xargs -P "${JOBS:-4}" -I{} bash -c 'run_one "$1"' _ {}

failed=0
for bin in "${bins[@]}"; do
    name="$(basename "$bin")"
    [ -e "$SHUFFLE_LOGS/$name.FAILED" ] || continue
    failed=$((failed + 1))
    log="$SHUFFLE_LOGS/$name.log"
    echo "FAILED: $name ($(grep -m1 -o 'with a seed of [0-9]*' "$log"))"
    grep -E '^\[  FAILED  \]|Failure|rror' "$log" | sort -u | head -n 20
done
echo "shuffled: $((${#bins[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
