# glymark-export as a user runs it: data files written as the program writes them,
# exported to CSV that Python's csv module reads back field by field, JSON and
# Nightscout entries that `python3 -m json.tool` accepts, a summary, -o replacing a file,
# --help and --version, and the exit codes 0, 1 and 2 each with its one line on stderr.
set -u
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
BIN="$GLYMARK_EXPORT_BIN"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/glymark-export-e2e.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

fail() { echo "FAIL: $*" >&2; exit 1; }

# Fixtures: the header and records laid out as the program saves them.
python3 - <<'PY' || fail "fixtures"
def header(mmol=False, day_first=False, clock12=True, name="JANE DOE"):
    s = "  DATE: " + ("19/05/93" if day_first else "05/19/93") + "   TIME: "
    s += "08:31:00 AM" if clock12 else "08:31:00   "
    s += "   NAME: " + (name + " " * 25)[:25] + "\r\n  UNITS: " + ("MMOL/L" if mmol else "MG/DL ")
    s += "    CHK MIN: " + (" 4.2" if mmol else "  75") + "    CHK MAX: " + (" 8.9" if mmol else " 160")
    s += "    SER NO: 123456789"
    s = s[:128] + ("." if day_first else " ") + s[129:]
    s += "\r\n" + " " * 11 + "MIN VAL:" + " " * 9 + "MAX VAL:" + " " * 9 + "AVG VAL:" + " " * 6 + "\r\n\r\n"
    s += "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n"
    s += "---    ----       ----      -----  -----  -------  --------------------\r\n"
    assert len(s) == 345
    return s

def record(date, time, ampm, value, chk="   ", inv="   ", note=""):
    r = list(" " * 73)
    for pos, text in ((0, "WED"), (5, date), (15, time), (24, ampm), (29, value),
                      (42, chk), (46, inv), (51, note[:20])):
        r[pos:pos + len(text)] = text
    r[37] = "0"
    r[71:73] = "\r\n"
    return "".join(r)

def write(name, text):
    with open(name, "w", newline="", encoding="latin-1") as f:
        f.write(text)

write("MG.DAT", header(name="DOE, JANE")
      + record("05/19/93", "08:31:00", "PM", " 120", note='said "hi", twice')
      + record("05/19/93", "12:05:09", "AM", "HI  ")
      + record("05/18/93", "07:00:00", "AM", "  95", chk="CHK"))
write("MMOL.DAT", header(mmol=True, day_first=True, clock12=False)
      + record("19/05/93", "18:31:00", "  ", " 12.3")
      + record("18/05/93", " 8:05:09", "  ", "  5.0")
      + "x" * 30)
write("NOTDATA.DAT", "just some text, not a data file" + " " * 400)
PY

# CSV: header row, CRLF, quoting; every field as Python's csv module reads it.
"$BIN" --csv MG.DAT > mg.csv 2> mg.err; rc=$?
[ "$rc" = 0 ] || fail "CSV export: exit $rc, $(cat mg.err)"
[ -s mg.err ] && fail "CSV export said: $(cat mg.err)"
python3 - <<'PY' || fail "CSV check"
import csv
raw = open("mg.csv", "rb").read()
assert raw.count(b"\r\n") == 3 and raw.count(b"\n") == 3, raw
rows = list(csv.reader(open("mg.csv", newline="", encoding="utf-8")))
assert rows == [
    ["date_time", "weekday", "value", "high", "units", "event", "flags", "note", "patient", "serial"],
    ["1993-05-19T00:05:09", "WED", "", "true", "mg/dL", "0", "", "", "DOE, JANE", "123456789"],
    ["1993-05-19T20:31:00", "WED", "120", "false", "mg/dL", "0", "", 'said "hi", twice', "DOE, JANE", "123456789"],
], rows
PY

# JSON and Nightscout entries: accepted by json.tool, and their content as expected.
for fmt in json nightscout; do
    "$BIN" --$fmt MG.DAT MMOL.DAT > out.$fmt 2> $fmt.err; rc=$?
    [ "$rc" = 1 ] || fail "--$fmt with a truncated record: exit $rc, not 1"
    python3 -m json.tool out.$fmt > /dev/null || fail "json.tool refuses the --$fmt output"
done
[ "$(cat json.err)" = "glymark-export: MMOL.DAT: truncated record 3 ignored (30 of its 73 bytes)" ] ||
    fail "truncated record note: $(cat json.err)"
python3 - <<'PY' || fail "JSON content"
import json
d = json.load(open("out.json", encoding="utf-8"))
assert [f["file"] for f in d["files"]] == ["MG.DAT", "MMOL.DAT"]
assert d["files"][0]["patient"] == "DOE, JANE" and d["files"][1]["date_order"] == "day-first"
got = [(r["date_time"], r["value"], r["high"], r["units"]) for r in d["readings"]]
assert got == [("1993-05-18T08:05:09", 5.0, False, "mmol/L"),
               ("1993-05-19T00:05:09", None, True, "mg/dL"),
               ("1993-05-19T18:31:00", 12.3, False, "mmol/L"),
               ("1993-05-19T20:31:00", 120, False, "mg/dL")], got
assert d["readings"][3]["note"] == 'said "hi", twice'
ns = json.load(open("out.nightscout", encoding="utf-8"))
assert [(e["type"], e["mbg"]) for e in ns] == [("mbg", 90), ("mbg", 222), ("mbg", 120)], ns
assert all(e["device"] == "GLYMARK 123456789" and isinstance(e["date"], int) for e in ns)
PY
grep -q "1 HI reading left out" nightscout.err || fail "no note on the HI reading: $(cat nightscout.err)"

# The summary of the mg/dL file: one reading left out as flagged, the HI at 600.
"$BIN" --summary MG.DAT > summary.txt 2> summary.err || fail "summary: exit $?"
grep -qx "Flagged:        1 left out (CHK, CON, INV)" summary.txt || fail "summary: $(cat summary.txt)"
grep -Eq "^All day +2 +360.0 +339.4 +94.3% +120 +HI$" summary.txt || fail "summary: $(cat summary.txt)"
grep -Eq "^All day +0.0% +0.0% +50.0% +0.0% +50.0%$" summary.txt || fail "summary: $(cat summary.txt)"
awk 'length($0) > 80 { bad = 1 } END { exit bad }' summary.txt || fail "summary wider than 80: $(cat summary.txt)"

# -o: the file is replaced whole, nothing else is left beside it.
echo "old" > out.csv
"$BIN" -o out.csv MG.DAT 2> o.err || fail "-o: exit $?, $(cat o.err)"
cmp -s out.csv mg.csv || fail "-o wrote something else than standard output did"
[ "$(ls -a | grep -c '^\.out\.csv')" = 0 ] || fail "-o left a temporary file"
"$BIN" -o /nonexistent/dir/out.csv MG.DAT 2> o.err; rc=$?
[ "$rc" = 1 ] || fail "-o into a missing directory: exit $rc, not 1"
[ "$(cat o.err)" = "glymark-export: /nonexistent/dir/out.csv: No such file or directory" ] ||
    fail "-o message: $(cat o.err)"
# Not one file could be read: the -o file keeps what it held; /dev/null takes output.
echo "precious" > keep.csv
"$BIN" -o keep.csv missing.DAT NOTDATA.DAT 2> keep.err; rc=$?
[ "$rc" = 1 ] || fail "-o with no readable file: exit $rc, not 1"
[ "$(cat keep.csv)" = precious ] || fail "-o with no readable file replaced the file"
[ "$(tail -n 1 keep.err)" = "glymark-export: no data file could be read; nothing written" ] ||
    fail "-o with no readable file: $(cat keep.err)"
"$BIN" -o /dev/null MG.DAT 2> null.err || fail "-o /dev/null: exit $?, $(cat null.err)"

# A file that is no data file: exit 1 with one line naming it and why.
"$BIN" NOTDATA.DAT > nd.csv 2> nd.err; rc=$?
[ "$rc" = 1 ] || fail "not a data file: exit $rc, not 1"
[ "$(head -n 1 nd.err)" = "glymark-export: NOTDATA.DAT: not a data file: position 2 is not D" ] ||
    fail "not a data file: $(cat nd.err)"

# Bad usage: exit 2, one line, nothing on standard output.
"$BIN" --csv --json MG.DAT > bad.out 2> bad.err; rc=$?
[ "$rc" = 2 ] || fail "two formats: exit $rc, not 2"
[ "$(wc -l < bad.err)" = 1 ] && [ ! -s bad.out ] || fail "two formats: $(cat bad.err)"
"$BIN" > bad.out 2> bad.err; rc=$?
[ "$rc" = 2 ] && grep -q "no data file given" bad.err || fail "no file: exit $rc, $(cat bad.err)"

# --help and --version on standard output, exit 0.
"$BIN" --help > help.txt || fail "--help: exit $?"
grep -q "^Usage: glymark-export \[--csv | --json | --nightscout | --summary\]" help.txt ||
    fail "--help: $(head -3 help.txt)"
# The version is the project's one version, the same as glymark's.
version="$("$BIN" --version)"
[[ "$version" =~ ^glymark-export\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $version"
if [ -n "${GLYMARK_BIN:-}" ]; then
    [ "${version#glymark-export }" = "$("$GLYMARK_BIN" --version | sed 's/^glymark //')" ] ||
        fail "--version: $version, but $("$GLYMARK_BIN" --version)"
fi

echo "PASS: ${0##*/}"
