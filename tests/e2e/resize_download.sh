# The window made smaller than 80 x 25 during a slow download: the "too small" notice
# comes at once, as on the other screens, while the download goes on; made large again
# the download's window is back whole (its frame's bottom rows too) before the download
# ends, and the download ends with every reading.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

# 40 readings, 150 ms before each: six seconds of download.
printf 'baud = 9600\ndump_line_gap_ms = 150\n' > "$E2E_TMP/meter.scn"
e2e_start_meter -s "$E2E_TMP/meter.scn" --readings 40

# count - the readings counter of the download's window.
count() { e2e_text_at 12 29 3 | tr -d ' '; }

# frame_whole - the download's window and the screen's frame down to its bottom row.
frame_whole()
{
    e2e_expect_at 6 17 "┌───────────  Download METER Data  ──────────┐"
    e2e_expect_at 16 17 "└────────────────────────────────────────────┘"
    e2e_expect_at 24 0 "└──────"
    e2e_expect_at 24 79 "┘"
}

e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_start_download
e2e_wait_text "Readings Received" 30
frame_whole

e2e_resize 70 22
e2e_wait_text "at least 80 x 25" 2
e2e_wait_text "This one is 70 x 22" 2
e2e_resize 80 25
e2e_wait_text "Readings Received" 2
before="$(count)"
[[ "$before" =~ ^[0-9]+$ ]] && (( before < 41 )) ||
    e2e_fail "the download's counter reads \"$before\" once the window is back"
frame_whole
e2e_wait_text "Save METER data to disk" 30
grep -q '^DMP$' "$E2E_TMP/meter.log" || e2e_fail "the meter was not asked for the dump"
e2e_keys Escape
e2e_wait_text "Data has not been"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
