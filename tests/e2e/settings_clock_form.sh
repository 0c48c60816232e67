# A meter whose clock reply is in 24-hour form while its time format setting says
# AM/PM: on the settings screen only the minute is changed, and the meter's clock keeps
# its afternoon hour. The clock command in metersim's log carries 14, not 02, and the
# clock read back shows it.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

cat > "$E2E_TMP/afternoon.scn" <<'SCN'
time_format = 12
clock = 1996-05-19 14:15:07
generate = 5
SCN
e2e_start_meter -s "$E2E_TMP/afternoon.scn" --clock-reply 24

menu_ready() { e2e_wait_row 21 "Select setting to modify" 15; }

e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys v
e2e_wait_text "METER is attached, or Escape to abort"
e2e_keys 1
menu_ready
e2e_expect_at 10 64 "14:15:"           # the reply's own form, no AM/PM
e2e_expect_at 10 72 "   "

# Time: Minute, then " 1" (the second entry).
e2e_keys t
e2e_wait_text "Second"
e2e_keys m
e2e_wait_row 11 " 0"
e2e_keys Down
e2e_wait_row 11 " 1"
e2e_keys Enter
e2e_wait_row 10 "14:01:"
menu_ready
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_check_restored
e2e_stop_meter

dmt="$(grep '^DMT' "$E2E_TMP/meter.log")"
[[ "$dmt" =~ ^DMT\ 5/19/96\ 14:\ 1:[0-5][0-9]\\r$ ]] || e2e_fail "clock command: $dmt"
e2e_pass
