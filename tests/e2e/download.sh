# Downloading 250 readings in a real terminal from metersim on a pty: the counter
# reaches 251, the data menu opens, and the meter heard the commands in order.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

printf 'baud = 9600\nlanguage = 2\n' > "$E2E_TMP/meter.scn"
e2e_start_meter -s "$E2E_TMP/meter.scn" --readings 250

e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys d
e2e_wait_text "METER is attached, or Escape to abort"
e2e_keys 1
e2e_wait_text "Press any key to start" 30
e2e_expect_at 6 29 "  Download METER Data  "
# Everything the program writes from here on is kept, so the screen as it stood just
# before the window was cleared can be played back afterwards.
e2e_tmux pipe-pane -o -t e2e "cat > $(printf %q "$E2E_TMP/stream")"
e2e_keys Enter
e2e_wait_text "Readings Received"
# The counter stands at inside row 5, column 11 of the window at rows 6-16, columns
# 17-62. The window is cleared the moment the last line is in, so a person (and this
# script, looking every tenth of a second) sees it climb to the last few.
best=0
for (( i = 0; i < 400; i++ )); do
    n="$(e2e_text_at 12 29 3 | tr -d ' ')"
    [[ "$n" =~ ^[0-9]+$ ]] && (( n > best )) && best=$n
    e2e_screen | grep -qF "Display METER Data" && break
    sleep 0.1
done
(( best >= 240 && best <= 251 )) || e2e_fail "the counter climbed only to $best"
echo "counter seen up to $best"
e2e_wait_text "Display METER Data" 20

# The final count: play the output back, up to "Download Complete" (screen row 10,
# written before anything on the counter's row 12 changes, since the screen is sent
# top to bottom), into a second 80 x 25 terminal.
upto="$(grep -obaF "Download Complete" "$E2E_TMP/stream" | head -n 1 | cut -d: -f1)"
[ -n "$upto" ] || e2e_fail "no \"Download Complete\" in the output"
head -c "$upto" "$E2E_TMP/stream" > "$E2E_TMP/upto"
e2e_tmux new-session -d -s replay -x 80 -y 25 "cat $(printf %q "$E2E_TMP/upto"); exec sleep 100000"
final=""
for (( i = 0; i < 30; i++ )); do
    line="$(e2e_tmux capture-pane -p -t replay -S 12 -E 12)"
    line="$(printf '%-80s' "$line")"
    [ "${line:34:17}" = "Readings Received" ] && { final="${line:29:3}"; break; }
    sleep 0.1
done
[ "$final" = "251" ] || e2e_fail "the counter ended at \"$final\", not 251"
echo "counter ended at $final"

# The meter heard: the connection's query that confirms the speed, then language query,
# English, clock, dump, its own language back.
want=$'DMSL?\nDMSL?\nDMSL0\nDMF\nDMP\nDMSL2'
got="$(grep -E '^DM' "$E2E_TMP/meter.log" | head -n 6)"
[ "$got" = "$want" ] || e2e_fail "meter heard: $(tr '\n' ' ' <<< "$got")"

e2e_keys Escape
e2e_wait_text "saved to disk yet"
e2e_keys Escape
e2e_wait_text "MAIN MENU"
e2e_quit_from_main_menu
e2e_pass
