#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages), then configures and
# builds into build/. Safe to run again: it installs only what is missing.
# With --packages-only it stops after installing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libncurses-dev libgtest-dev tmux
          clang libclang-rt-14-dev libcups2-dev cups cups-filters poppler-utils
          libsixel-dev libpng-dev libx11-dev hershey-fonts-data
          xvfb xterm xfonts-base imagemagick python3 kitty
          libcairo2-dev libpango1.0-dev fonts-dejavu-core libxlsxwriter-dev   # the report
          dpkg-dev groff-base lintian)           # the Debian package and its test
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

[ "${1:-}" = --packages-only ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
