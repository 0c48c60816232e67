# glymark-export --report and --xlsx ended by SIGINT, SIGTERM or SIGHUP while they write:
# no temporary file is left, not the one beside the target (.NAME.XXXXXX) nor the
# workbook's own in TMPDIR (glymark-xlsx.XXXXXX), and no target is made; the export
# dies of the signal. An export run to its end leaves only its target.
set -u
set -m                 # the exports run as jobs of their own: SIGINT is not ignored there
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
BIN="$GLYMARK_EXPORT_BIN"
E2E_DIR="${E2E_DIR:-$(dirname "$0")}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/glymark-export-signal.XXXXXX")"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
mkdir tmp out
fail() { echo "FAIL: $*" >&2; exit 1; }

# 300 files of 250 distinct readings each: an export of a second or more.
python3 - "$E2E_DIR" <<'PY' || fail "fixture"
import sys
sys.path.insert(0, sys.argv[1])
import report_data
for i in range(300):
    report_data.write_file("F%03d.DAT" % i, False, 250, 1, i * 70)
PY

leftovers() { find out tmp -mindepth 1 -printf '%p\n' | sort | tr '\n' ' '; }

# run FORMAT TARGET SIGNAL - the export started, signalled once its temporary files are
# there (10 s at most).
run()
{
    local i rc
    TMPDIR="$WORK/tmp" "$BIN" "--$1" "out/$2" F*.DAT 2> err &
    pid=$!
    for (( i = 0; i < 1000; i++ )); do
        if compgen -G "out/.$2.*" >/dev/null &&
           { [ "$1" != xlsx ] || compgen -G "tmp/glymark-xlsx.*" >/dev/null; }; then
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "--$1 ended before it was signalled: $(cat err)"
        sleep 0.01
    done
    (( i < 1000 )) || fail "--$1 made no temporary file in 10 s"
    echo "--$1: temporary files $(leftovers); SIG$3"
    kill "-$3" "$pid"
    wait "$pid"
    rc=$?
    pid=""
    [ "$rc" = $(( 128 + $(kill -l "$3") )) ] || fail "--$1 after SIG$3: exit $rc, $(cat err)"
    [ -z "$(leftovers)" ] || fail "--$1 after SIG$3 left: $(leftovers)"
}

for sig in INT TERM HUP; do
    run report r.pdf "$sig"
    run xlsx r.xlsx "$sig"
done

# Run to their end: the targets alone.
TMPDIR="$WORK/tmp" "$BIN" --report out/r.pdf F00*.DAT || fail "--report: exit $?"
TMPDIR="$WORK/tmp" "$BIN" --xlsx out/r.xlsx F00*.DAT || fail "--xlsx: exit $?"
[ "$(leftovers)" = "out/r.pdf out/r.xlsx " ] || fail "left: $(leftovers)"
echo "PASS: ${0##*/}"
