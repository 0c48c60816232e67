#!/usr/bin/env bash
# Fuzzes every target side by side for a while, from its seed corpus and its kept cases.
#   scripts/fuzz.sh [SECONDS]      (default: FUZZ_SECONDS, else 60)
# New inputs stay in build/fuzz-work/<target>/corpus; a failing input is written to
# build/fuzz-work/<target>/artifacts, to be kept in the target's regressions folder.
# Needs the fuzz build of scripts/setup.sh (clang 14-19 with libFuzzer); without it the
# script says so and exits 77.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
bin=build/fuzz-build/tests/fuzz
work=build/fuzz-work

# target corpus regressions
targets=("fuzz_proc_data corpus regressions" "fuzz_data_file data_corpus data_regressions"
         "fuzz_settings_replies settings_corpus settings_regressions")

for t in "${targets[@]}"; do
    read -r name _ <<< "$t"
    if [ ! -x "$bin/$name" ]; then
        echo "fuzz.sh: $bin/$name is not built (no clang with libFuzzer?); nothing fuzzed"
        exit 77
    fi
done

pids=()
for t in "${targets[@]}"; do
    read -r name corpus regressions <<< "$t"
    mkdir -p "$work/$name"
    FUZZ_SECONDS="$seconds" bash tests/fuzz/run_fuzz.sh "$bin/$name" tests/fuzz \
        "$work/$name" "$corpus" "$regressions" > "$work/$name.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    read -r name _ <<< "${targets[i]}"
    if wait "${pids[i]}"; then
        echo "fuzz.sh: $name: ${seconds} s, no failing input ($(grep -h 'number_of_executed_units' "$work/$name.log" | awk '{ print $2 }') runs)"
    else
        echo "fuzz.sh: $name FAILED; its log:" >&2
        tail -n 40 "$work/$name.log" >&2
        failed=1
    fi
done
exit $failed
