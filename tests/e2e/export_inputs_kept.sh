# glymark-export never writes over a data file it reads: an output that is one of the
# inputs (the same path, the same path once resolved, a symbolic or hard link to it, a
# path not there yet that resolves to an input's, standard output appended to it) is
# refused with exit 2 and one line naming both, through -o, --xlsx and --report; every
# file stays byte for byte as it was and nothing new appears. Outputs beside the inputs
# are still written.
set -u
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
BIN="$GLYMARK_EXPORT_BIN"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/glymark-export-same.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

fail() { echo "FAIL: $*" >&2; exit 1; }

# Two data files laid out as the program saves them; the second one named X.pdf.
python3 - <<'PY' || fail "fixtures"
def header():
    s = "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: " + ("JANE DOE" + " " * 25)[:25]
    s += "\r\n  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789"
    s += "\r\n" + " " * 11 + "MIN VAL:" + " " * 9 + "MAX VAL:" + " " * 9 + "AVG VAL:" + " " * 6 + "\r\n\r\n"
    s += "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n"
    s += "---    ----       ----      -----  -----  -------  --------------------\r\n"
    assert len(s) == 345
    return s

def record(date, time, ampm, value):
    r = list(" " * 73)
    for pos, text in ((0, "WED"), (5, date), (15, time), (24, ampm), (29, value)):
        r[pos:pos + len(text)] = text
    r[37] = "0"
    r[71:73] = "\r\n"
    return "".join(r)

for name, value in (("V.DAT", " 120"), ("X.pdf", "  95")):
    with open(name, "w", newline="", encoding="latin-1") as f:
        f.write(header() + record("05/19/93", "08:31:00", "PM", value)
                + record("05/18/93", "07:00:00", "AM", "  99"))
PY
mkdir sub
ln -s V.DAT LINK.DAT
ln -s X.pdf LINK.pdf
ln V.DAT HARD.DAT
ln X.pdf HARD.xlsx

# Every entry with its bytes (links as links), to compare before and after.
snapshot() { find . -printf '%p %y %l\n' | LC_ALL=C sort; find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2; }
before="$(snapshot)"

# Arguments (split on blanks) | what the message names as the output | the input named.
cases=(
    "-o V.DAT V.DAT|-o V.DAT|V.DAT"
    "-o ./sub/../V.DAT V.DAT|-o ./sub/../V.DAT|V.DAT"
    "-o $WORK/V.DAT V.DAT|-o $WORK/V.DAT|V.DAT"
    "--json --output=V.DAT X.pdf V.DAT|-o V.DAT|V.DAT"
    "--xlsx V.DAT V.DAT|--xlsx V.DAT|V.DAT"
    "--report X.pdf V.DAT X.pdf|--report X.pdf|X.pdf"
    "-o LINK.DAT V.DAT|-o LINK.DAT|V.DAT"
    "-o V.DAT LINK.DAT|-o V.DAT|LINK.DAT"
    "--report LINK.pdf V.DAT X.pdf|--report LINK.pdf|X.pdf"
    "-o HARD.DAT V.DAT|-o HARD.DAT|V.DAT"
    "--xlsx HARD.xlsx X.pdf|--xlsx HARD.xlsx|X.pdf"
    "-o sub/../NEW.DAT V.DAT NEW.DAT|-o sub/../NEW.DAT|NEW.DAT"
)
for c in "${cases[@]}"; do
    IFS='|' read -r args out in <<< "$c"
    # shellcheck disable=SC2086
    "$BIN" $args > stdout.txt 2> stderr.txt; rc=$?
    want="glymark-export: $out is the data file $in being read; nothing written"
    [ "$rc" = 2 ] || fail "$args: exit $rc, not 2 ($(cat stderr.txt))"
    [ "$(cat stderr.txt)" = "$want" ] || fail "$args: said '$(cat stderr.txt)', not '$want'"
    [ -s stdout.txt ] && fail "$args: wrote to standard output"
    rm -f stdout.txt stderr.txt
    [ "$(snapshot)" = "$before" ] || fail "$args: the files changed: $(diff <(echo "$before") <(snapshot))"
done

# Standard output appended to an input, directly or through /dev/stdout.
for c in "V.DAT|standard output" "-o - V.DAT|standard output" "-o /dev/stdout V.DAT|-o /dev/stdout"; do
    IFS='|' read -r args out <<< "$c"
    # shellcheck disable=SC2086
    "$BIN" $args >> V.DAT 2> stderr.txt; rc=$?
    want="glymark-export: $out is the data file V.DAT being read; nothing written"
    [ "$rc" = 2 ] || fail "$args >> V.DAT: exit $rc, not 2"
    [ "$(cat stderr.txt)" = "$want" ] || fail "$args >> V.DAT: said '$(cat stderr.txt)', not '$want'"
    rm -f stderr.txt
    [ "$(snapshot)" = "$before" ] || fail "$args >> V.DAT: the files changed"
done

# Beside the inputs the outputs are written as ever; the inputs stay.
"$BIN" -o out.csv V.DAT LINK.DAT 2> stderr.txt || fail "-o out.csv: exit $?, $(cat stderr.txt)"
[ "$(head -c 9 out.csv)" = "date_time" ] || fail "out.csv: $(head -c 40 out.csv)"
"$BIN" --report sub/r.pdf V.DAT X.pdf 2> stderr.txt || fail "--report sub/r.pdf: exit $?, $(cat stderr.txt)"
[ "$(head -c 5 sub/r.pdf)" = "%PDF-" ] || fail "sub/r.pdf is no PDF"
"$BIN" V.DAT > sub/stdout.csv 2> stderr.txt || fail "to a file on standard output: exit $?"
cmp -s sub/stdout.csv out.csv || fail "standard output differs from -o"
rm -f out.csv sub/r.pdf sub/stdout.csv stderr.txt
[ "$(snapshot)" = "$before" ] || fail "the inputs changed while writing beside them"
echo "PASS: ${0##*/}"
