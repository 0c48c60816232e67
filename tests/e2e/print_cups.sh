# Printing a download through a real CUPS server of the test's own: the job that
# reaches the raw queue's backend holds exactly the opening LF CR, the title, the
# header, the readings and the form feed (compared with the data file saved from the
# same table). Then the queue is stopped: the printer error box comes after the wait,
# Escape cancels, and no job is left behind.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"


e2e_cups_start
CAPTURE="$E2E_CUPS/capture/printout.bin"
e2e_cups_queue glymark_q "$CAPTURE"

e2e_start_meter --readings 40
port="$E2E_METER_PORT"

e2e_start env GLYMARK_PORTS="$port" GLYMARK_PRINTER=glymark_q CUPS_SERVER="$CUPS_SERVER" \
    -- "$GLYMARK_BIN"
e2e_start_download
e2e_wait_text "Print METER data" 60

# The printout of the download.
e2e_print_start
e2e_wait_text "Printing  Completed" 20
e2e_wait_gone "Printing  Completed"

# The same table saved: header and records, the bytes the printout must carry.
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
dat="$(ls "$E2E_WORK"/*.DAT 2>/dev/null | head -n 1)"
[ -n "$dat" ] || e2e_fail "the data file was not written"
[ "$(stat -c %s "$dat")" = $((345 + 40 * 73)) ] || e2e_fail "the data file has $(stat -c %s "$dat") bytes"
{
    printf '\n\r'
    printf '%24sPRINTOUT OF DOWNLOAD DATA\r\n\r\n' ''
    cat "$dat"
    printf '\f'
} > "$E2E_TMP/expected.bin"
want=$(stat -c %s "$E2E_TMP/expected.bin")
for (( i = 0; i < 100; i++ )); do
    [ "$(stat -c %s "$CAPTURE" 2>/dev/null || echo 0)" -ge "$want" ] && break
    sleep 0.1
done
cmp "$E2E_TMP/expected.bin" "$CAPTURE" ||
    e2e_fail "the printout differs: $(cmp "$E2E_TMP/expected.bin" "$CAPTURE" 2>&1 | head -n 1)"
echo "printout of $want bytes arrived unchanged"

# A stopped queue is a printer that is not ready: the error box after about 4.9 s.
cupsdisable glymark_q || e2e_fail "cupsdisable failed"
e2e_print_start
waited="$(e2e_time_text "Printer Error" 15)" || exit 1
echo "error box after ${waited} s"
awk -v w="$waited" 'BEGIN { exit !(w > 4.0 && w < 8.0) }' || e2e_fail "the error box came after $waited s"
e2e_expect_row 12 "Press any key to retry"
e2e_keys Escape
e2e_wait_text "Printing Canceled"
e2e_wait_gone "Printing Canceled"
[ -z "$(lpstat -o glymark_q 2>/dev/null)" ] || e2e_fail "a job was left: $(lpstat -o glymark_q)"
cmp -s "$E2E_TMP/expected.bin" "$CAPTURE" || e2e_fail "the cancelled printout reached the printer"

e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
