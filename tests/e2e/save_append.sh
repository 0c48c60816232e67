# A download saved under the proposed name, read back after a new start and saved
# again: the file comes out byte for byte the same. Then a meter that holds newer
# readings as well as the old ones: its download appended to the saved file and saved
# over it puts the new readings in front of the old ones, and leaving reminds the user
# to erase the meter. Real binary, real terminal, the simulated meter on a
# pseudo-terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"

e2e_start_meter


# save_as_proposed NAME N - Save with the proposed name NAME; the file must hold N records.
save_as_proposed()
{
    e2e_keys s
    e2e_wait_text "Save Data to Disk File"
    e2e_expect_at 10 36 "$1"
    e2e_keys Enter
    e2e_wait_gone "Save Data to Disk File"
    [ -f "$E2E_WORK/$1.DAT" ] || e2e_fail "$1.DAT was not written"
    local size
    size=$(stat -c %s "$E2E_WORK/$1.DAT")
    [ "$size" = $((345 + 73 * $2)) ] || e2e_fail "$1.DAT is $size bytes, not $((345 + 73 * $2))"
}

# --- Download, save under the proposed name (the meter's date 05/19/96) ---
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_download_to_menu
save_as_proposed GL051996 40
cp "$E2E_WORK/GL051996.DAT" "$E2E_TMP/first.DAT"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_stop

# --- A new start: 'R' lists and loads it; saving it again gives the same bytes ---
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys r
e2e_wait_text "Read METER Data File"
e2e_expect_at 2 1 "GL051996"
e2e_keys Enter
e2e_wait_text "Save METER data to disk"
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_expect_at 10 36 "GL051996"
e2e_keys Enter
e2e_wait_text "File Name already exists"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
cmp "$E2E_TMP/first.DAT" "$E2E_WORK/GL051996.DAT" || e2e_fail "the file changed on the way"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_stop
rm -f "$E2E_WORK/GL051996.DAT"           # the append list then holds one file

# --- Two meters: the old readings, then the same meter days later with three more ---
cat >"$E2E_TMP/old.txt" <<'END'
clock = 1996-06-01 10:00:00
reading = 1996-05-31 20:00:00 110
reading = 1996-05-31 08:00:00 95
reading = 1996-05-30 20:00:00 140
reading = 1996-05-30 08:00:00 120
END
cat >"$E2E_TMP/new.txt" <<'END'
clock = 1996-06-03 10:00:00
reading = 1996-06-02 20:00:00 180
reading = 1996-06-02 08:00:00 85
reading = 1996-06-01 20:00:00 130
reading = 1996-05-31 20:00:00 110
reading = 1996-05-31 08:00:00 95
reading = 1996-05-30 20:00:00 140
reading = 1996-05-30 08:00:00 120
END

e2e_start_meter -s "$E2E_TMP/old.txt"
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_download_to_menu
save_as_proposed GL060196 4
cp "$E2E_WORK/GL060196.DAT" "$E2E_TMP/old.DAT"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0                        # nothing was appended: no reminder
e2e_stop

# --- The newer meter: download, append to the saved file, save over it ---
e2e_start_meter -s "$E2E_TMP/new.txt"
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_download_to_menu
e2e_expect_row 13 "Append data to disk file"
e2e_keys a
e2e_wait_text "Append METER Data to Disk File"
e2e_expect_at 2 1 "GL060196"
e2e_keys Enter
e2e_wait_text "new readings have been appended" 10
e2e_expect_at 13 22 "3 new readings have been appended"
e2e_wait_gone "new readings have been appended" 10
e2e_wait_text "Save METER data to disk"
e2e_row 13 | grep -qF "Append data to disk file" && e2e_fail "Append still offered after the append"
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_expect_at 10 36 "GL060196"        # the chosen file's name, which exists
e2e_keys Enter
e2e_wait_text "File Name already exists"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"

f="$E2E_WORK/GL060196.DAT"
size=$(stat -c %s "$f")
[ "$size" = $((345 + 73 * 7)) ] || e2e_fail "appended file is $size bytes"
# The merged header is the new download's (its date) with MIN, MAX and AVG of all seven.
[ "$(dd if="$f" bs=1 skip=8 count=8 2>/dev/null)" = " 6/03/96" ] || e2e_fail "header date"
[ "$(dd if="$f" bs=1 skip=164 count=4 2>/dev/null)" = " 85 " ] || e2e_fail "merged MIN"
[ "$(dd if="$f" bs=1 skip=181 count=4 2>/dev/null)" = " 180" ] || e2e_fail "merged MAX"
[ "$(dd if="$f" bs=1 skip=198 count=4 2>/dev/null)" = " 122" ] || e2e_fail "merged AVG"
# The three new readings first, newest first ...
want=(" 6/02/96  08:00:00 PM   180 " " 6/02/96  08:00:00 AM    85 " " 6/01/96  08:00:00 PM   130 ")
for i in 0 1 2; do
    got="$(dd if="$f" bs=1 skip=$((345 + 73 * i + 5)) count=28 2>/dev/null)"
    [ "$got" = "${want[$i]}" ] || e2e_fail "record $i is \"$got\""
done
# ... then the stored ones exactly as they were.
cmp <(tail -c +$((345 + 73 * 3 + 1)) "$f") <(tail -c +346 "$E2E_TMP/old.DAT") ||
    e2e_fail "the stored readings changed"

e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_wait_text "Warning - METER data has been"
e2e_expect_row 9 "now clear the METER memory to"
e2e_keys Escape
e2e_expect_exit 0
e2e_pass
