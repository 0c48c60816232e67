#!/usr/bin/env bash
# Builds everything and runs every test: the unit and scenario tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (a build of their own in build-asan/),
# every test program shuffled (scripts/test_shuffled.sh), a short fuzzing run
# (scripts/fuzz.sh), then the whole suite in build/ (unit, scenario, the fuzz targets on
# their corpus, end-to-end), whose closing line is the verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"      # JOBS: fewer on a shared machine
scripts/setup.sh

# Warnings as errors unless GLYMARK_WERROR=OFF (the one false warning of g++ 12 under
# the sanitizers is quieted in its file alone, see CMakeLists.txt).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYMARK_SANITIZE=address \
      -DGLYMARK_WERROR="${GLYMARK_WERROR:-ON}" >/dev/null
cmake --build build-asan -j"$jobs" --target unit_scenario_tests
(cd build-asan && ctest -L '^(unit|scenario)$' --output-on-failure -j"$jobs")

# Every test program once more whole and in shuffled order (a few seconds): a test that
# leans on what another left behind fails here.
JOBS="$jobs" scripts/test_shuffled.sh build 1

rc=0
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" scripts/fuzz.sh || rc=$?
[ "$rc" = 0 ] || [ "$rc" = 77 ] || exit "$rc"

cd build
ctest --output-on-failure -j"$jobs"
