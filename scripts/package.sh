#!/usr/bin/env bash
# Builds the Debian package into build-deb/ and prints its path:
#   scripts/package.sh && sudo apt install ./build-deb/glymark_*.deb
# The programs are built apart from build/, without the tests, with the compiler and
# linker flags Debian builds its own packages with (dpkg-buildflags, all hardening on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-deb -j"$(nproc)" >/dev/null
cd build-deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb="$(ls -t glymark_*.deb | head -n 1)"
echo "$PWD/$deb"
