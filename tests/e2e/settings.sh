# The settings round trip in a real terminal against metersim on a pty: the units set
# to MMOL/L and the clock's hour to 3 PM on the settings screen, the screen left and
# entered again, both seen there; the meter's log holds the commands in order.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

# The built-in meter: mg/dL, month first, 12-hour clock at 05/19/96 09:15:00 AM.
e2e_start_meter
SIM_PATH="$E2E_METER_PORT"

# Window row r, column c of the settings screen is screen row r + 1, column c + 1.
# menu_ready - the settings menu waits again: its prompt is on window row 20 (shown only
# once the keyboard has been emptied, so the next key counts).
menu_ready() { e2e_wait_row 21 "Select setting to modify" 15; }

e2e_start env GLYMARK_PORTS="$SIM_PATH" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys v
e2e_wait_text "METER is attached, or Escape to abort"
e2e_keys 1
menu_ready
e2e_expect_at 0 25 "  View/Change Device Settings  "
e2e_expect_at 10 17 "MG/DL "
e2e_expect_at 10 64 "09:15:"
e2e_expect_attr 10 64 0F 11

# Units: the pop-up under the value, MMOL/L by its hot key.
e2e_keys u
e2e_wait_row 21 "Select new value"
e2e_expect_at 12 17 "MMOL/L"
e2e_keys m
menu_ready
e2e_expect_at 10 17 "MMOL/L"
e2e_expect_attr 10 17 0F 6

# Time: Hour, then " 3 PM" in the 12-hour list (16th entry from "12 AM").
e2e_keys t
e2e_wait_text "Second"
e2e_keys h
e2e_wait_row 11 "12 AM"
e2e_expect_at 11 64 "12 AM"
e2e_keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
e2e_wait_row 11 " 3 PM"
e2e_keys Enter
e2e_wait_row 10 "03:1"
menu_ready
e2e_expect_at 10 73 "PM"

# Leave (the language goes back), enter again: the meter kept both.
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_keys v
menu_ready
e2e_expect_at 10 17 "MMOL/L"
e2e_expect_at 10 64 "03:1"
e2e_expect_at 10 73 "PM"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_keys x
e2e_expect_exit 0
e2e_check_restored
e2e_stop_meter

# The commands in order; the clock is read over and over while the menu waits, so each
# run of clock readings counts once. The clock command keeps the date and the minutes
# and seconds of the last reading, with the hour as 15.
got="$(uniq "$E2E_TMP/meter.log")"
entry=$'DMSL?\nDMSL0\nDMSS?\nDMSU?\nDMSB?\nDMSP?\nDMSD?\nDMST?\nDMSR?\nDMF\nDMSC?\nDMF'
want="$entry"$'\nDMSU1\nDMF\nDMT\nDMF\nDMSL0\n'"$entry"$'\nDMSL0'
[ "$(printf '%s\n' "$got" | sed 's/^DMT.*/DMT/')" = "$want" ] ||
    e2e_fail "meter log: $(printf '%s' "$got" | tr '\n' ' ')"
dmt="$(grep '^DMT' "$E2E_TMP/meter.log")"
[[ "$dmt" =~ ^DMT\ 5/19/96\ 15:1[5-9]:[0-5][0-9]\\r$ ]] || e2e_fail "clock command: $dmt"
e2e_pass
