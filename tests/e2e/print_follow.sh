# A printout to a CUPS queue is "Completed" only once CUPS reports the job printed.
# On the test's own CUPS server, with a backend that holds each job until the test
# releases it: while it holds the job the print box says the queue is printing and no
# "Printing  Completed" comes; on release it does. A printer that never prints it
# (switched off): Escape stops the wait and withdraws the job (lpstat shows none). A
# printer out of paper: the error box names the reason, and Escape withdraws the job.
# A queue whose printer description declares the whole page printable (cups-pdf's):
# the rendered page keeps at least 10 mm from every edge.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
command -v gs >/dev/null || e2e_fail "gs is missing (ghostscript)"

e2e_cups_start
GATE_OUT="$E2E_CUPS/capture/gate.out"
PAPER_OUT="$E2E_CUPS/capture/paper.out"
PAGE_OUT="$E2E_CUPS/capture/page.out"
e2e_cups_gate_queue gateq "$GATE_OUT"
e2e_cups_gate_queue paperq "$PAPER_OUT" nopaper
e2e_cups_fullpage_queue fullq "$PAGE_OUT"

# 80 readings: more than one page, so the first page's text runs to its foot.
e2e_data_file 80 > "$E2E_WORK/LONG.DAT"

start_with_file()
{
    e2e_start env GLYMARK_PRINTER="$1" CUPS_SERVER="$CUPS_SERVER" -- "$GLYMARK_BIN"
    e2e_to_main_menu
    e2e_read_file_to_menu
}

# No job is left in queue $1 (cupsd ends a cancelled job's backend within a moment).
expect_no_job()
{
    local i
    for (( i = 0; i < 50; i++ )); do
        [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    e2e_fail "a job was left in $1: $(lpstat -o "$1")"
}

# For N looks 0.2 s apart no "Printing  Completed" shows and the job stays in gateq.
never_completed()
{
    local i
    for (( i = 0; i < $1; i++ )); do
        e2e_screen | grep -q "Printing  Completed" && e2e_fail "Completed $2"
        sleep 0.2
    done
    [ -n "$(lpstat -o gateq 2>/dev/null)" ] || e2e_fail "the job left the queue $2"
}

# A printer that takes its time: no "Completed" while it holds the job.
start_with_file gateq
e2e_print_start
e2e_wait_text "gateq - printing" 15
never_completed 25 "while the printer holds the job"
e2e_expect_row 13 "Press Escape to stop printing"
touch "$GATE_OUT.release"
e2e_wait_text "Printing  Completed" 15
e2e_wait_gone "Printing  Completed"
[ -s "$GATE_OUT" ] || e2e_fail "the job never reached the backend"
expect_no_job gateq
echo "completed once the printer had printed it"

# A printer switched off: it never prints. Escape stops the wait and withdraws the job.
rm -f "$GATE_OUT.release" "$GATE_OUT"
e2e_print_start
e2e_wait_text "gateq - printing" 15
# 20 s, far past the wait before an error box.
never_completed 100 "with the printer off"
e2e_keys Escape
e2e_wait_text "Printing Canceled" 10
e2e_wait_gone "Printing Canceled"
expect_no_job gateq
echo "the printer that was off keeps no job"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_stop

# Out of paper: the error box says so; Escape withdraws the job.
start_with_file paperq
e2e_print_start
e2e_wait_text "Printer Error" 20
e2e_expect_row 11 "paperq - out of paper"
e2e_screen | grep -q "Printing  Completed" && e2e_fail "Completed with no paper"
e2e_keys Escape
e2e_wait_text "Printing Canceled" 10
e2e_wait_gone "Printing Canceled"
expect_no_job paperq
echo "out of paper: told, and no job left"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_stop

# The margins on a printer description that declares the whole page printable.
start_with_file fullq
e2e_print_start
e2e_wait_text "Printing  Completed" 60
e2e_wait_gone "Printing  Completed"
[ -s "$PAGE_OUT" ] || e2e_fail "no job reached $PAGE_OUT"
# The page size and each page's bounding box of what is drawn, in points.
media="$(grep -a -m1 -o 'PageSize *\[ *[0-9.]* *[0-9.]* *\]' "$PAGE_OUT" | tr -dc '0-9. \n' | xargs)"
[ -n "$media" ] || media="595 842"
read -r pw ph <<< "$media"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$PAGE_OUT" 2> "$E2E_TMP/bbox" >/dev/null ||
    e2e_fail "gs could not read the job: $(head -c 300 "$E2E_TMP/bbox")"
bbox="$(grep -m1 '^%%HiResBoundingBox' "$E2E_TMP/bbox" | cut -d' ' -f2-)"
[ -n "$bbox" ] || e2e_fail "no bounding box: $(head -c 300 "$E2E_TMP/bbox")"
echo "page ${pw} x ${ph} pt, text within ${bbox}"
awk -v pw="$pw" -v ph="$ph" -v b="$bbox" 'BEGIN {
    split(b, v, " "); mm = 72 / 25.4
    l = v[1] / mm; bo = v[2] / mm; r = (pw - v[3]) / mm; t = (ph - v[4]) / mm
    printf "margins: left %.1f mm, right %.1f mm, top %.1f mm, bottom %.1f mm\n", l, r, t, bo
    exit !(l >= 10 && r >= 10 && t >= 10 && bo >= 10)
}' || e2e_fail "the text comes within 10 mm of the paper's edge"
# 80 columns on a line: the first reading line is not wrapped, so the first page holds
# the title, the header and as many readings as fit, each on a line of its own.
pages="$(grep -c '^%%HiResBoundingBox' "$E2E_TMP/bbox")"
echo "the printout has $pages pages"
[ "$pages" = 2 ] || e2e_fail "80 readings took $pages pages, not 2"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
