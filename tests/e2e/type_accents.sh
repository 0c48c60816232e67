# Accented letters typed in UTF-8 reach the records as code page 437 and show again as
# typed: the patient name "José Müller" (é 82h, ü 81h) in the patient record, and a note
# "Año ÉÜÑ" (ñ A4h, É 90h, Ü 9Ah, Ñ A5h) in a data file saved from the view. Letters
# the code page lacks (Ø, €) are refused with the bell in both. The file name field
# still takes ASCII only. Real binary, real terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
export LC_ALL=C.UTF-8

# The patient name.
e2e_start "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys u
e2e_wait_text "Update Patient Name"
e2e_type "José Müller"
e2e_wait_text "José Müller"
# Letters code page 437 lacks are refused with the bell, not dropped without a word.
e2e_record
e2e_type "Ø"
e2e_wait_output_count '\a' 1
e2e_type "€"
e2e_wait_output_count '\a' 2
e2e_keys Enter
e2e_wait_text "Patient name has been updated"
e2e_wait_gone "Update Patient Name"
printf 'Jos\x82 M\x81ller%14s\0' "" > "$E2E_TMP/want.patient"
cmp "$E2E_TMP/want.patient" "$E2E_CONFIG/glymark/patient" ||
    e2e_fail "patient record: $(od -An -c "$E2E_CONFIG/glymark/patient")"
e2e_quit_from_main_menu
e2e_stop

# The name read back is shown as typed.
e2e_start "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys u
e2e_wait_text "José Müller"
e2e_keys Escape
e2e_wait_gone "Update Patient Name"

# A note in the view, then saved under a name typed with an accent that is refused.
e2e_data_file 2 > "$E2E_WORK/NOTES.DAT"
e2e_read_file_to_menu
e2e_keys d
e2e_wait_text "Press Escape to return to menu"
e2e_record
e2e_type "Año €ÉÜÑ"
e2e_wait_text "Año ÉÜÑ"
e2e_wait_output_count '\a' 1
e2e_keys Escape
e2e_wait_text "Select Option"
e2e_keys s
e2e_wait_text "Save Data to Disk File"
e2e_keys End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type "néw"
e2e_wait_text "NW"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
e2e_data_file 2 0:"$(printf 'A\xa4o \x90\x9a\xa5')" > "$E2E_TMP/want.DAT"
[ -f "$E2E_WORK/NW.DAT" ] || e2e_fail "no NW.DAT: $(ls "$E2E_WORK")"
cmp "$E2E_TMP/want.DAT" "$E2E_WORK/NW.DAT" ||
    e2e_fail "the note's bytes: $(od -An -tx1 -j $(( 345 + 51 )) -N 20 "$E2E_WORK/NW.DAT")"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
