#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from the build tree into a
# temporary directory; its control fields, file list and permissions are checked;
# lintian reads it; it is unpacked into a temporary root (dpkg -x) and each installed
# program answers --version and --help from there, without a terminal; each manual
# page renders without a groff warning and names what its program's --help names.
#
# Needs BUILD_DIR (the configured, built tree) and GLYMARK_VERSION (the project's
# version); CPACK_BIN is the cpack of the cmake that configured it.
set -u
: "${BUILD_DIR:?BUILD_DIR is not set}" "${GLYMARK_VERSION:?GLYMARK_VERSION is not set}"
CPACK_BIN="${CPACK_BIN:-cpack}"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in "$CPACK_BIN" dpkg-deb dpkg lintian groff gzip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

TMP="$(mktemp -d "${TMPDIR:-/tmp}/glymark-deb.XXXXXX")"
trap 'rm -rf "$TMP"' EXIT

# Build: CPack's own staging goes under $TMP too, so the build tree keeps no trace.
"$CPACK_BIN" --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$TMP/out" >"$TMP/cpack.log" 2>&1 \
    || { cat "$TMP/cpack.log"; fail "cpack -G DEB"; }
arch="$(dpkg --print-architecture)"
deb="$TMP/out/glymark_${GLYMARK_VERSION}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$TMP/out"; fail "no glymark_${GLYMARK_VERSION}_${arch}.deb"; }

# Control fields: the one version, and dependencies that dpkg-shlibdeps computed from
# the binaries (versioned, one for each library they link).
[ "$(dpkg-deb -f "$deb" Package)" = glymark ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$GLYMARK_VERSION" ] || fail "Version field"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture field"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libncursesw6 libcups2 libsixel1 libpng16-16 libx11-6; do
    [[ "$depends" =~ (^|, )"$lib (>= " ]] || fail "Depends lacks a versioned $lib: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"

# The file list: every path the package must hold, with its mode, owned by root.
dpkg-deb -c "$deb" >"$TMP/list" || fail "dpkg-deb -c"
want=(
    "-rwxr-xr-x ./usr/bin/glymark"
    "-rwxr-xr-x ./usr/bin/glymark-export"
    "-rwxr-xr-x ./usr/bin/metersim"
    "-rw-r--r-- ./usr/share/man/man1/glymark.1.gz"
    "-rw-r--r-- ./usr/share/man/man1/glymark-export.1.gz"
    "-rw-r--r-- ./usr/share/man/man1/metersim.1.gz"
    "-rw-r--r-- ./usr/share/doc/glymark/copyright"
    "-rw-r--r-- ./usr/share/doc/glymark/FONT-LICENSE"
    "-rw-r--r-- ./usr/share/doc/glymark/changelog.gz"
    "-rw-r--r-- ./usr/share/lintian/overrides/glymark"
    "-rw-r--r-- ./usr/share/doc/glymark/examples/scenarios/slow300.txt"
)
for w in "${want[@]}"; do
    awk -v m="${w%% *}" -v p="${w#* }" '$1 == m && $2 == "root/root" && $6 == p { f = 1 } END { exit !f }' \
        "$TMP/list" || { cat "$TMP/list"; fail "not in the package as $w (root/root)"; }
done
awk '$2 != "root/root" || ($6 !~ /^\.\/usr\//) { bad = 1; print } END { exit bad }' "$TMP/list" \
    || fail "files outside /usr or not owned by root"

# lintian: no error; whatever else it says is shown in the log.
lintian --fail-on error "$deb" >"$TMP/lintian" 2>&1
status=$?
grep -v 'running with root privileges' "$TMP/lintian"
[ $status -eq 0 ] || fail "lintian reports errors"

# Installed into a temporary root, run from there: no terminal, no environment but
# PATH, standard input closed off. Each program prints its one version.
dpkg -x "$deb" "$TMP/root" || fail "dpkg -x"
bin="$TMP/root/usr/bin"
run() {   # run OUT ERR PROGRAM ARGS...: its exit status
    local out="$1" err="$2"; shift 2
    env -i PATH=/usr/bin:/bin setsid -w "$@" </dev/null >"$out" 2>"$err"
}
for prog in glymark glymark-export metersim; do
    run "$TMP/v" "$TMP/e" "$bin/$prog" --version; s=$?
    [ $s -eq 0 ] || fail "$prog --version exits $s"
    [ "$(cat "$TMP/v")" = "$prog $GLYMARK_VERSION" ] || fail "$prog --version: $(cat "$TMP/v")"
    [ ! -s "$TMP/e" ] || fail "$prog --version wrote to stderr: $(cat "$TMP/e")"
    run "$TMP/h" "$TMP/e" "$bin/$prog" --help; s=$?
    [ $s -eq 0 ] || fail "$prog --help exits $s"
    head -n 1 "$TMP/h" | grep -qi "^usage: $prog " || fail "$prog --help: $(head -n 1 "$TMP/h")"
    [ ! -s "$TMP/e" ] || fail "$prog --help wrote to stderr: $(cat "$TMP/e")"
    cp "$TMP/h" "$TMP/help.$prog"
done
# glymark takes nothing else: one line on stderr, exit 2, nothing on stdout; the same
# for an argument after --help.
for args in "--foo" "-x" "--help extra" "--version --help" "FILE.DAT"; do
    # shellcheck disable=SC2086
    run "$TMP/o" "$TMP/e" "$bin/glymark" $args; s=$?
    [ $s -eq 2 ] || fail "glymark $args exits $s"
    [ ! -s "$TMP/o" ] || fail "glymark $args wrote to stdout"
    [ "$(wc -l <"$TMP/e")" -eq 1 ] && grep -q '^glymark: .*usage: glymark \[--help | --version\]$' "$TMP/e" \
        || fail "glymark $args: stderr is not the one usage line: $(cat "$TMP/e")"
done
# --help to a full disk is a failure, not a success.
env -i PATH=/usr/bin:/bin "$bin/glymark" --help </dev/null >/dev/full 2>/dev/null && fail "glymark --help >/dev/full exits 0"

# The manual pages: no groff warning; the sections a user looks for; the version; and
# every long option and GLYMARK_ variable of the program's --help.
man="$TMP/root/usr/share/man/man1"
for prog in glymark glymark-export metersim; do
    page="$TMP/$prog.1"
    gzip -dc "$man/$prog.1.gz" >"$page" || fail "$prog.1.gz is no gzip file"
    warnings="$(groff -man -ww -z "$page" 2>&1)"
    [ -z "$warnings" ] || fail "groff -ww on $prog.1: $warnings"
    grep -q "^\.TH ${prog^^} 1 .*\"glymark $GLYMARK_VERSION\"" "$page" || fail "$prog.1: .TH without the version"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -q "^\.SH \"\?$section\"\?$" "$page" || fail "$prog.1 has no $section section"
    done
    for word in $(grep -o -- '--[a-z][a-z-]*' "$TMP/help.$prog" | sort -u) \
                $(grep -o 'GLYMARK_[A-Z]*' "$TMP/help.$prog" | sort -u); do
        grep -qF -- "${word//-/\\-}" "$page" || fail "$prog.1 does not mention $word of its --help"
    done
done
grep -q '^\.SH ENVIRONMENT$' "$TMP/glymark.1" || fail "glymark.1 has no ENVIRONMENT section"
for word in dialout XDG_CONFIG_HOME glymark/patient .DAT GLYMARK_TRACE; do
    grep -qF "$word" "$TMP/glymark.1" || fail "glymark.1 does not mention $word"
done

echo "PASS: $(basename "$deb"): $(wc -l <"$TMP/list") entries; lintian: $(grep -vc 'running with root' "$TMP/lintian") lines"
