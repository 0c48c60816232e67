# Printing through a CUPS queue with a driver (cups-filters' generic PDF printer) on a
# CUPS server of the test's own: the page that comes out holds the title, the header,
# every reading and the notes (a CP437 letter among them), line for line as the same
# text printed as plain text renders; not the white page a raw job gives there. Then
# the server is stopped with SIGSTOP: the error box comes after the usual wait, naming
# the queue, and Escape cancels. Last, a misspelt queue: the box says there is no such
# queue. With GLYMARK_PRINT_SAMPLES set to a directory, the rendered page is left there.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
for tool in pdftoppm iconv python3; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (poppler-utils, libc-bin, python3)"
done

e2e_cups_start
PDF_OUT="$E2E_CUPS/capture/pdfq.out"
e2e_cups_driver_queue pdfq "$PDF_OUT"

# Fruehstueck in CP437 on reading 5.
e2e_data_file 20 1:"Hello there" 5:$'Fr\x81hst\x81ck 9 Uhr' > "$E2E_WORK/NOTES.DAT"
[ "$(stat -c %s "$E2E_WORK/NOTES.DAT")" = $(( 345 + 20 * 73 )) ] || e2e_fail "bad test file"

# The program with GLYMARK_PRINTER=$1, the data file read, at its data menu.
start_with_file()
{
    e2e_start env GLYMARK_PRINTER="$1" CUPS_SERVER="$CUPS_SERVER" -- "$GLYMARK_BIN"
    e2e_to_main_menu
    e2e_read_file_to_menu
}

# The first page of the PDF in a capture file (after the PJL prefix) as a 100 dpi
# grey-scale image: $2.pgm.
render()
{
    python3 - "$1" "$2.pdf" <<'EOF_PY' || e2e_fail "no PDF in $1"
import sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'%PDF')
if at < 0:
    sys.exit(1)
open(sys.argv[2], 'wb').write(data[at:])
EOF_PY
    pdftoppm -r 100 -gray -f 1 -l 1 -singlefile "$2.pdf" "$2" || e2e_fail "pdftoppm failed on $1"
}

# The runs of rows with dark pixels (text lines) in a PGM image.
text_lines()
{
    python3 - "$1" <<'EOF_PY'
import sys
raw = open(sys.argv[1], 'rb').read()
parts = raw.split(maxsplit=4)
assert parts[0] == b'P5', parts[0]
w, h = int(parts[1]), int(parts[2])
px = parts[4][:w * h]
lines, inside = 0, False
for y in range(h):
    dark = min(px[y * w:(y + 1) * w]) < 128
    if dark and not inside:
        lines += 1
    inside = dark
print(lines)
EOF_PY
}

wait_capture()
{
    local i
    for (( i = 0; i < 150; i++ )); do
        [ -s "$1" ] && [ -z "$(lpstat -o pdfq 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    e2e_fail "no job reached $1: $(tail -n 5 "$E2E_CUPS/log/error_log" 2>/dev/null)"
}

# The printout from the program.
start_with_file pdfq
e2e_print_start
e2e_wait_text "Printing  Completed" 20
e2e_wait_gone "Printing  Completed"
wait_capture "$PDF_OUT"
head -c 13 "$PDF_OUT" | grep -q '@PJL' || e2e_fail "the job did not arrive as PJL and PDF"
render "$PDF_OUT" "$E2E_TMP/page"

# The same text printed as plain UTF-8 text with lp, with the program's job options.
{
    printf '\n\r%20sPRINTOUT OF DATA FILE: NOTES   \r\n\r\n' ''
    iconv -f CP437 -t UTF-8 "$E2E_WORK/NOTES.DAT"
    printf '\f'
} > "$E2E_TMP/expected.txt"
mv "$PDF_OUT" "$E2E_TMP/program.out"
# The program's text jobs carry 12 mm margins (34 pt) and 12 characters an inch.
lp -d pdfq -o document-format=text/plain -o page-left=34 -o page-right=34 -o page-top=34 \
    -o page-bottom=34 -o cpi=12 -o lpi=6 "$E2E_TMP/expected.txt" >/dev/null || e2e_fail "lp failed"
wait_capture "$PDF_OUT"
render "$PDF_OUT" "$E2E_TMP/expected"
rm -f "$PDF_OUT"

lines=$(text_lines "$E2E_TMP/page.pgm")
echo "the printed page has $lines text lines"
# The title, five header lines with text and the 20 readings.
[ "$lines" = 26 ] || e2e_fail "the printed page has $lines text lines, not 26"
cmp -s "$E2E_TMP/page.pgm" "$E2E_TMP/expected.pgm" ||
    e2e_fail "the printed page differs from the same text printed as plain text"
if [ -n "${GLYMARK_PRINT_SAMPLES:-}" ]; then
    mkdir -p "$GLYMARK_PRINT_SAMPLES"
    pdftoppm -r 100 -gray -f 1 -l 1 -singlefile -png "$E2E_TMP/page.pdf" \
        "$GLYMARK_PRINT_SAMPLES/driver_queue_page"
    cp "$E2E_TMP/program.out" "$GLYMARK_PRINT_SAMPLES/driver_queue_job.out"
fi

# A server that stops answering: the box after the usual wait, then Escape cancels.
kill -STOP "$E2E_CUPS_PID"
e2e_print_start
waited="$(e2e_time_text "Printer Error" 20)" || exit 1
echo "stopped server: error box after ${waited} s"
e2e_expect_row 11 "pdfq - no answer"
e2e_keys Escape
e2e_wait_text "Printing Canceled" 10
kill -CONT "$E2E_CUPS_PID"
awk -v w="$waited" 'BEGIN { exit !(w > 4.0 && w < 10.0) }' || e2e_fail "the error box came after $waited s"
e2e_wait_gone "Printing Canceled"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu

# A queue that does not exist.
e2e_stop
start_with_file NoSuchQueue
e2e_print_start
e2e_wait_text "Printer Error" 15
e2e_expect_row 11 "NoSuchQueue - no such queue"
e2e_keys Escape
e2e_wait_text "Printing Canceled"
e2e_wait_gone "Printing Canceled"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
