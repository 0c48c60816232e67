# glymark-export --xlsx as a user opens it: the workbook read back with Python's zipfile
# and its XML holds every reading of the CSV as a typed cell (a date-time in a date
# format, numbers as numbers, notes and names as text: "=1+1" and "12/5" stay the text
# typed, accents survive), the header row frozen, column widths set, and a sheet of the
# summary's figures; the CSV of the same file is as before.
set -u
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
BIN="$GLYMARK_EXPORT_BIN"
E2E_DIR="${E2E_DIR:-$(dirname "$0")}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/glymark-xlsx-e2e.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$E2E_DIR/report_data.py" MG.DAT || fail "fixture"
python3 "$E2E_DIR/report_data.py" MM.DAT --mmol || fail "fixture"
"$BIN" MG.DAT MM.DAT > all.csv || fail "csv: exit $?"
"$BIN" --summary MG.DAT > summary.txt || fail "summary: exit $?"
"$BIN" --xlsx book.xlsx MG.DAT MM.DAT 2> xlsx.err || fail "xlsx: exit $? $(cat xlsx.err)"
[ -s xlsx.err ] && fail "xlsx said: $(cat xlsx.err)"
"$BIN" --xlsx mg.xlsx MG.DAT || fail "xlsx: exit $?"

python3 - <<'PY' || fail "the workbook"
import csv, datetime, re, sys, zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
def col(ref):
    return re.match(r"[A-Z]+", ref).group(0)

def sheet(z, n):
    # Texts stand in the cell (inline, a big workbook) or in the shared table.
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")):
            shared.append("".join(x.text or "" for x in si.iter("{%s}t" % NS["m"])))
    root = ET.fromstring(z.read("xl/worksheets/sheet%d.xml" % n))
    rows = []
    for r in root.find("m:sheetData", NS):
        cells = {}
        for c in r:
            t = c.get("t")
            if t == "inlineStr":
                v = "".join(x.text or "" for x in c.iter("{%s}t" % NS["m"]))
            elif t == "s":
                t, v = "text", shared[int(c.find("m:v", NS).text)]
            else:
                e = c.find("m:v", NS)
                v = None if e is None else e.text
            if c.find("m:f", NS) is not None:
                sys.exit("a formula in " + c.get("r"))
            cells[col(c.get("r"))] = (t, c.get("s"), v)
        rows.append(cells)
    return root, rows

def formats(z):
    global fmts, xfs
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fmts = {f.get("numFmtId"): f.get("formatCode") for f in styles.iter("{%s}numFmt" % NS["m"])}
    xfs = [x.get("numFmtId") for x in styles.find("m:cellXfs", NS)]
def fmt_of(s):
    return fmts.get(xfs[int(s or 0)], "")

z = zipfile.ZipFile("book.xlsx")
formats(z)

root, rows = sheet(z, 1)
pane = root.find("m:sheetViews/m:sheetView/m:pane", NS)
assert pane is not None and pane.get("ySplit") == "1" and pane.get("state") == "frozen", "no frozen header"
widths = [float(c.get("width")) for c in root.find("m:cols", NS)]
assert len(widths) == 10 and min(widths) > 6, widths
head = [rows[0][k][2] for k in "ABCDEFGHIJ"]
want = list(csv.reader(open("all.csv", newline="", encoding="utf-8")))
assert head == want[0], head
assert len(rows) == len(want), (len(rows), len(want))
epoch = datetime.datetime(1899, 12, 30)
seen = set()
for cells, line in zip(rows[1:], want[1:]):
    t, s, v = cells["A"]
    assert t is None and fmt_of(s) == "yyyy-mm-dd hh:mm:ss", (t, fmt_of(s))
    when = epoch + datetime.timedelta(days=float(v))
    assert abs((when - datetime.datetime.fromisoformat(line[0])).total_seconds()) < 1, (when, line[0])
    if line[2]:
        t, s, v = cells["C"]
        assert t is None and abs(float(v) - float(line[2])) < 1e-9, (cells["C"], line[2])
    else:
        assert "C" not in cells, cells
    assert cells["D"][0] == "b" and cells["D"][2] == ("1" if line[3] == "true" else "0")
    for k, i in zip("BEFGHIJ", (1, 4, 5, 6, 7, 8, 9)):
        if line[i]:
            assert cells[k][0] in ("inlineStr", "text") and cells[k][2] == line[i], (k, cells.get(k), line[i])
        else:
            assert k not in cells, (k, cells[k])
    seen.add(line[7])
for note in ("=1+1", "12/5", "Café au lait", "vor dem Frühstück", "Pizza à midi"):
    assert note in seen, note
assert "mmol/L" in {r["E"][2] for r in rows[1:]}

# The summary sheet of the mg/dL file: its figures as numbers.
z = zipfile.ZipFile("mg.xlsx")
formats(z)
_, rows = sheet(z, 2)
label = {r["A"][2]: r for r in rows if "A" in r}
summary = open("summary.txt", encoding="utf-8").read()
a1c = float(re.search(r"Estimated A1c: +([0-9.]+)", summary).group(1))
t, s, v = label["Estimated A1c (%)"]["B"]
assert t is None and abs(float(v) - a1c) < 0.05, v
assert label["Readings"]["B"][2] == "247", label["Readings"]
allday = re.search(r"^All day +(.*)$", summary, re.M).group(1).split()
row = label["All day"]
assert row["B"][2] == allday[0] and abs(float(row["C"][2]) - float(allday[1])) < 0.05
assert abs(float(row["E"][2]) * 100 - float(allday[3].rstrip("%"))) < 0.05
assert fmt_of(row["E"][1]) == "0.0%"
assert row["G"][0] in ("inlineStr", "text") and row["G"][2] == "HI"
print("workbook: %d readings typed, summary figures as numbers" % (len(want) - 1))
PY

# A workbook of more than 100,000 readings is written row by row, its texts inline:
# 410 files of 250 (247 unflagged), 63 days each one after the other.
python3 - "$E2E_DIR" <<'PY' || fail "big fixture"
import sys
sys.path.insert(0, sys.argv[1])
import report_data
for k in range(410):
    report_data.write_file("B%03d.DAT" % k, start_day=63 * k)
PY
"$BIN" --xlsx big.xlsx B*.DAT || fail "big xlsx: exit $?"
"$BIN" B*.DAT > big.csv || fail "big csv: exit $?"
python3 - <<'PY' || fail "the big workbook"
import csv, zipfile
z = zipfile.ZipFile("big.xlsx")
sheet = z.read("xl/worksheets/sheet1.xml").decode()
rows = sheet.count("<row ")
want = sum(1 for _ in csv.reader(open("big.csv", newline="", encoding="utf-8")))
assert rows == want > 100001, (rows, want)
assert 't="inlineStr"' in sheet and "<f>" not in sheet
assert "<t>=1+1</t>" in sheet and "<t>Café au lait</t>" in sheet
print("big workbook: %d rows, texts inline" % rows)
PY

# The CSV stays as it was: RFC 4180, CRLF, its header.
head -n 1 all.csv | grep -q $'^date_time,weekday,value,high,units,event,flags,note,patient,serial\r$' ||
    fail "csv header"
echo "PASS: ${0##*/}"
