#!/usr/bin/env bash
# Runs a fuzz target on its seed corpus and its kept regression cases.
#
#   run_fuzz.sh --replay FUZZER SOURCE_DIR CORPUS REGRESSIONS
#       each input once, nothing new tried (what ctest runs);
#   run_fuzz.sh FUZZER SOURCE_DIR WORK_DIR [CORPUS REGRESSIONS]
#       fuzzing for FUZZ_SECONDS (default 30) from them (what scripts/fuzz.sh runs).
#
# The folders are under SOURCE_DIR (corpus and regressions, the dump target's, by
# default). New inputs go to a work corpus under WORK_DIR; a crash input is written
# there too, to be copied into the regressions folder (a unit test replays the dump
# target's).
set -euo pipefail
if [ "${1:-}" = --replay ]; then
    fuzzer="$(realpath "$2")" src="$(realpath "$3")"
    shift 3
    inputs=()
    for dir in "$@"; do inputs+=("$src/$dir"/*); done
    exec "$fuzzer" -timeout=10 -rss_limit_mb=2048 "${inputs[@]}"
fi
fuzzer=$1 src=$2 work=$3 corpus=${4:-corpus} regressions=${5:-regressions}
seconds=${FUZZ_SECONDS:-30}
mkdir -p "$work/corpus" "$work/artifacts"
# Whole paths: the data-file target works in a directory of its own.
fuzzer="$(realpath "$fuzzer")" src="$(realpath "$src")" work="$(realpath "$work")"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$src/$corpus" "$src/$regressions"; then
    echo "$(basename "$fuzzer") found a failing input:" >&2
    ls -l "$work/artifacts" >&2
    echo "keep it as a regression case: cp $work/artifacts/<file> $src/$regressions/" >&2
    exit 1
fi
