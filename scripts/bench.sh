#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table of their figures: what is
# measured, the target, the figure measured and the verdict. Exits non-zero when any
# figure misses its target or a benchmark fails to run.
#
# Usage: scripts/bench.sh [BUILD_DIR] [NAME...]   (NAME: a bench/ file without .cpp;
#        default BUILD_DIR build, all benchmarks)
# Each benchmark prints its figures through bench/bench_report.h as lines
# "BENCH <tab> name <tab> target <tab> measured <tab> unit <tab> < or > <tab> ok|MISS".
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for f in "$root"/bench/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
targets=()
for n in "${names[@]}"; do targets+=("bench_$n"); done
cmake --build "$build" -j"${BENCH_JOBS:-6}" --target glymark glymark-export metersim "${targets[@]}" >/dev/null ||
    { echo "bench.sh: the build failed" >&2; exit 1; }

export GLYMARK_BIN="$build/glymark" METERSIM_BIN="$build/metersim"
logs="$(mktemp -d "${TMPDIR:-/tmp}/glymark-bench.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
rows="$logs/rows"
: > "$rows"
failed=0
for n in "${names[@]}"; do
    echo "running bench_$n ..." >&2
    "$build/bench_$n" "$GLYMARK_BIN" > "$logs/$n.out" 2> "$logs/$n.err"
    rc=$?
    grep -P '^BENCH\t' "$logs/$n.out" >> "$rows"
    if ! grep -qP '^BENCH\t' "$logs/$n.out"; then
        printf 'BENCH\t%s\t-\t-\t\t\tFAILED (exit %d, no figure)\n' "$n" "$rc" >> "$rows"
        failed=1
    elif [ $rc -ne 0 ] && ! grep -qP '\tMISS$' "$logs/$n.out"; then
        printf 'BENCH\t%s\t-\t-\t\t\tFAILED (exit %d)\n' "$n" "$rc" >> "$rows"
        failed=1
    fi
    if [ $rc -ne 0 ]; then
        sed "s/^/  bench_$n: /" "$logs/$n.err" | tail -n 5 >&2
    fi
done

awk -F'\t' '
    BEGIN { printf "%-58s %-14s %-14s %s\n", "figure", "target", "measured", "verdict";
            printf "%-58s %-14s %-14s %s\n", "------", "------", "--------", "-------" }
    { target = $3 == "-" ? "-" : $6 " " $3 " " $5
      measured = $4 == "-" ? "-" : $4 " " $5
      printf "%-58s %-14s %-14s %s\n", $2, target, measured, $7
      if ($7 != "ok") bad++ }
    END { printf "\n%d figures, %d missed or failed\n", NR, bad + 0; exit bad > 0 }' "$rows"
table=$?
[ $table -eq 0 ] && [ $failed -eq 0 ]
