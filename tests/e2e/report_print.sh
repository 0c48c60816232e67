# The report as a user prints it for the clinic: glymark-export --report writes the PDF
# of a 250-reading file, which goes through a CUPS server of the test's own to a PDF
# printer queue; the PDF that reaches the queue's backend holds the report's figures,
# its logbook's notes and its page numbers.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
for tool in python3 pdftotext lp; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
PPD=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -f "$PPD" ] || { echo "SKIP: no $PPD (cups-filters)"; exit 77; }

cd "$E2E_WORK" || exit 1
python3 "$E2E_DIR/report_data.py" MG.DAT || e2e_fail "fixture"
"$GLYMARK_EXPORT_BIN" --summary MG.DAT > summary.txt || e2e_fail "summary: exit $?"
"$GLYMARK_EXPORT_BIN" --report report.pdf MG.DAT || e2e_fail "report: exit $?"

e2e_cups_start
CAPTURE="$E2E_CUPS/capture/job.pdf"
out="$(lpadmin -p clinic_pdf -E -v "capture:$CAPTURE" -P "$PPD" 2>&1)" ||
    e2e_fail "lpadmin could not make the PDF queue: $out"
lp -d clinic_pdf -t "GLYMARK report" report.pdf >/dev/null || e2e_fail "lp failed"
for (( i = 0; i < 150; i++ )); do
    [ -z "$(lpstat -o clinic_pdf 2>/dev/null)" ] && [ -s "$CAPTURE" ] && break
    sleep 0.2
done
[ -s "$CAPTURE" ] || e2e_fail "no job reached the printer: $(tail -n 5 "$E2E_CUPS/log/error_log" 2>/dev/null)"
# The PDF printer's driver wraps the PDF in a PJL job: the PDF is what lies between.
python3 - "$CAPTURE" printed.pdf <<'PY' || e2e_fail "the job holds no PDF: $(head -c 40 "$CAPTURE" | od -c | head -n 3)"
import sys
job = open(sys.argv[1], "rb").read()
start, end = job.find(b"%PDF-"), job.rfind(b"%%EOF")
if start < 0 or end < start:
    sys.exit(1)
open(sys.argv[2], "wb").write(job[start:end + 5])
PY
pdftotext -layout printed.pdf printed.txt || e2e_fail "pdftotext could not read the printed PDF"
CAPTURE=printed.pdf

# The figures of the text summary's "All day" rows (its glucose table's and its time in
# ranges'), the A1c and its basis, a note with an accent, the footer and the page numbers.
read -r -a all <<< "$(grep '^All day' summary.txt | sed 's/^All day//' | tr '\n' ' ')"
[ "${#all[@]}" -eq 11 ] || e2e_fail "summary row: ${all[*]}"
grep -Eq "All day +$(printf '%s +' "${all[@]}" | sed 's/ +$//; s/\./\\./g')" printed.txt ||
    e2e_fail "the printed report lacks the figures ${all[*]}: $(grep 'All day' printed.txt)"
a1c="$(sed -n 's/^Estimated A1c: *\([0-9.]*\) %.*/\1/p' summary.txt)"
grep -Eq "Estimated A1c +$a1c %" printed.txt || e2e_fail "no A1c $a1c"
grep -q "from 247 readings over 63 days, 1 HI reading counted as 600 mg/dL" printed.txt ||
    e2e_fail "no A1c basis"
grep -q "Café au lait" printed.txt || e2e_fail "no accented note"
pages="$(pdfinfo "$CAPTURE" | sed -n 's/^Pages: *//p')"
[ "$pages" -ge 4 ] || e2e_fail "only $pages pages"
for (( k = 1; k <= pages; k++ )); do
    grep -q "page $k of $pages" printed.txt || e2e_fail "no 'page $k of $pages'"
done
[ "$(grep -c 'Readings from a meter; not a diagnosis' printed.txt)" -eq "$pages" ] ||
    e2e_fail "a page lacks the footer"
echo "a $pages-page PDF of $(stat -c %s "$CAPTURE") bytes reached the queue with the report's figures"
e2e_pass
