# A download through a cable that damages single lines of the dump, or brings lines
# that are not the meter's readings: each saved file is the clean download's (the
# download's date and time apart), or has INV where the damaged reading stands (the
# same meter's download with that reading's checksum wrong), or the user is told how
# many readings could not be read. CABLE_CASES picks cases (default all).
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
source "${E2E_DIR:-$(dirname "$0")}/../support/cable_e2e.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"
E2E_TIMEOUT=20

picked() { case " ${CABLE_CASES:-$1} " in *" $1 "*) return 0 ;; esac; return 1; }

cable_download "$E2E_TMP/clean.DAT"

# Reading 2 (line 3; a 51-byte line: separator at 44, digits 45-48, CR LF 49-50).
if picked tail_digit_dropped || picked tail_digit_to_nul; then
    "$METERSIM_BIN" -w "$E2E_TMP/inv.scn" && echo 'damaged_line = 2' >> "$E2E_TMP/inv.scn"
    CABLE_SCENARIO="$E2E_TMP/inv.scn" cable_download "$E2E_TMP/inv2.DAT"
    grep -c INV "$E2E_TMP/inv2.DAT" | grep -qx 1 || e2e_fail "the reference has no single INV"
fi
if picked tail_digit_dropped; then
    cable_download "$E2E_TMP/drop.DAT" --drop 3:46
    cable_same_file "$E2E_TMP/inv2.DAT" "$E2E_TMP/drop.DAT"
    echo "tail_digit_dropped: INV in place, the next reading intact"
fi
if picked tail_digit_to_nul; then
    # A digit that an adapter turned into a NUL (a framing error it did not report).
    cable_download "$E2E_TMP/nul.DAT" --change 3:47 '\x00'
    cable_same_file "$E2E_TMP/inv2.DAT" "$E2E_TMP/nul.DAT"
    echo "tail_digit_to_nul: INV in place, the rest intact"
fi
if picked idle_before_dump; then
    cable_download "$E2E_TMP/idle0.DAT" --insert 0:0 'D "09:15 AM"T\r'
    cable_same_file "$E2E_TMP/clean.DAT" "$E2E_TMP/idle0.DAT"
    echo "idle_before_dump: the file is the clean one"
fi
if picked idle_inside; then
    cable_download "$E2E_TMP/idle9.DAT" --insert 9:0 'D "SUN  5/19/96"P\r'
    cable_same_file "$E2E_TMP/clean.DAT" "$E2E_TMP/idle9.DAT"
    echo "idle_inside: the file is the clean one"
fi
if picked noise_line; then
    # A noise line takes a line's place; the reading it pushes past the count is told.
    CABLE_BOX="could not be read" cable_download "$E2E_TMP/noise.DAT" --insert 9:0 '#####~~~~~\r\n'
    grep -qF "METER announced 40 readings" "$E2E_TMP/box.txt" ||
        e2e_fail "the box did not give the counts: $(grep -F 'could not' "$E2E_TMP/box.txt")"
    grep -qF "1 could not be read" "$E2E_TMP/box.txt" || e2e_fail "the box did not say 1"
    size=$(stat -c %s "$E2E_TMP/noise.DAT")
    [ "$size" = $((345 + 73 * 39)) ] || e2e_fail "the noisy download saved $size bytes"
    head -c $((345 + 73 * 39)) "$E2E_TMP/clean.DAT" > "$E2E_TMP/clean39"
    cable_same_file "$E2E_TMP/clean39" "$E2E_TMP/noise.DAT" 345
    echo "noise_line: 39 readings as sent, the 40th told"
fi
e2e_pass
