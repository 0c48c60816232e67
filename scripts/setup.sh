#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages), then configures and
# builds into build/ (the program, the tests and, with clang, the fuzz build inside it).
# Safe to run again: it installs only what is missing.
# With --packages-only it stops after installing.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""

# install PACKAGE... - the ones not installed yet.
install()
{
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    if [ -z "$updated" ]; then $sudo apt-get update -qq; updated=yes; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

install build-essential cmake pkg-config libncurses-dev libgtest-dev tmux \
        clang libcups2-dev cups cups-filters poppler-utils \
        libsixel-dev libpng-dev libx11-dev hershey-fonts-data \
        xvfb xterm xfonts-base imagemagick python3 kitty
# The report and the workbook of glymark-export; a second PDF renderer (MuPDF's) for the
# report's tests, beside poppler's, as viewers differ.
install libcairo2-dev libpango1.0-dev fonts-dejavu-core libxlsxwriter-dev mupdf-tools
# The Debian package and its test.
install dpkg-dev groff-base lintian

# libFuzzer comes with the compiler runtime of the clang installed (Debian's clang is
# 14 on bookworm, 19 on trixie); the fuzz build takes clang 14 to 19. Without it the
# fuzz tests are skipped and say why.
clang_major="$(clang -dumpversion 2>/dev/null | cut -d. -f1)"
if [ -n "$clang_major" ]; then
    install "libclang-rt-${clang_major}-dev" ||
        echo "setup.sh: no libclang-rt-${clang_major}-dev; the fuzz tests will be skipped" >&2
fi

[ "${1:-}" = --packages-only ] && exit 0

# GLYMARK_WERROR=ON (as CI sets it): a warning fails the build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYMARK_WERROR="${GLYMARK_WERROR:-OFF}" >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}"
