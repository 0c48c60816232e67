# The title screen, the main menu and leaving, in a real 80 x 25 terminal.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

# Column where a bordered full-screen window centres a text of this length.
centre() { echo $(( 1 + 78 / 2 - $1 / 2 )); }

# The screen as the program must draw it, built from the layout rules: a full-screen
# window with a single-line border, blue inside, texts centred on window rows.
# model_clear fills it; model_put and model_attr change cells; model_write writes the
# text and attribute files that e2e_expect_screen compares with the terminal.
declare -a M_TEXT M_ATTR
model_clear()
{
    local LC_ALL=C.UTF-8 r mid blanks
    printf -v mid '%*s' 78 ''
    M_TEXT[0]="┌${mid// /─}┐"
    for (( r = 1; r < 24; r++ )); do M_TEXT[r]="│${mid}│"; done
    M_TEXT[24]="└${mid// /─}┘"
    blanks="$(printf '1F %.0s' {1..80})"
    for (( r = 0; r < 25; r++ )); do M_ATTR[r]="${blanks% }"; done
}
# model_put ROW COL TEXT - screen row and column.
model_put()
{
    local LC_ALL=C.UTF-8 line="${M_TEXT[$1]}"
    M_TEXT[$1]="${line:0:$2}$3${line:$2 + ${#3}}"
}
# model_attr ROW COL LEN HEX
model_attr()
{
    local -a a
    local k
    read -r -a a <<< "${M_ATTR[$1]}"
    for (( k = 0; k < $3; k++ )); do a[$2 + k]=$4; done
    M_ATTR[$1]="${a[*]}"
}
model_centred() { model_put $(( $1 + 1 )) "$(centre ${#2})" "$2"; }
model_write()
{
    printf '%s\n' "${M_TEXT[@]}" > "$E2E_TMP/want.text"
    printf '%s\n' "${M_ATTR[@]}" > "$E2E_TMP/want.attr"
}
expect_model()
{
    model_write
    local LC_ALL=C.UTF-8
    e2e_expect_screen "$E2E_TMP/want.text" "$E2E_TMP/want.attr"
}

# expect_centred WINDOW_ROW TEXT ATTR - text centred on the window row (screen row + 1).
expect_centred()
{
    local col
    col=$(centre ${#2})
    e2e_expect_at $(( $1 + 1 )) "$col" "$2"
    e2e_expect_attr $(( $1 + 1 )) "$col" "$3" ${#2}
}

# --- Title screen, Enter, main menu, 'x' leaves ---
e2e_start "$GLYMARK_BIN"
e2e_wait_text "or ESCAPE to exit the program."
expect_centred 1 "GLYMARK" 1F
expect_centred 2 "Version 3.1" 1F
expect_centred 4 "A utility to download, display, and store data" 1F
expect_centred 5 "from a Blood Glucose Meter with a serial port" 1F
expect_centred 10 "TERMS OF USAGE" 1F
expect_centred 12 "This program is NOT to be used for determining health status and/or" 1F
expect_centred 17 "such.  The user is entirely responsible for the use of this program." 1F
expect_centred 20 "Press any key to continue if you agree to these terms," 1F
expect_centred 21 "or ESCAPE to exit the program." 1F
# Cell for cell: every row of text and every attribute byte. The maker's notice on
# row 7 is the program's own wording; it is taken from the screen, but must be centred.
notice="$(LC_ALL=C.UTF-8 e2e_text_at 8 0 80 | sed 's/^ *//; s/ *$//')"
notice="${notice#│}"; notice="${notice%│}"; notice="$(sed 's/^ *//; s/ *$//' <<< "$notice")"
[ -n "$notice" ] || e2e_fail "no maker's notice on window row 7"
model_clear
title_rows=(1 2 4 5 7 10 12 13 14 15 16 17 20 21)
title_text=("GLYMARK" "Version 3.1"
    "A utility to download, display, and store data"
    "from a Blood Glucose Meter with a serial port"
    "$notice"
    "TERMS OF USAGE"
    "This program is NOT to be used for determining health status and/or"
    "modification of treatment methods.  This program is a utility to be"
    "used ONLY to observe and modify the METER settings and"
    "to access the stored information in the METER memory.  GLYMARK is"
    "NOT designed to be a diagnostic tool and is not to be considered as"
    "such.  The user is entirely responsible for the use of this program."
    "Press any key to continue if you agree to these terms,"
    "or ESCAPE to exit the program.")
for i in "${!title_rows[@]}"; do model_centred "${title_rows[i]}" "${title_text[i]}"; done
expect_model
e2e_expect_at 0 0 "┌"
e2e_expect_at 24 79 "┘"
e2e_expect_attr 0 0 1F
e2e_expect_attr 12 40 1F                       # the inside is blue too
[ "$(e2e_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
[ "$(e2e_flag mouse_sgr_flag)" = 1 ] || e2e_fail "SGR mouse reports not asked for"

e2e_keys Enter
e2e_wait_text "MAIN MENU"
e2e_expect_at 0 34 "  MAIN MENU  "
e2e_expect_attr 0 34 1F 13
items=("View/change METER settings" "Download METER data" "Read stored METER data"
       "Clear METER memory" "Update patient name" "eXit program")
hot=(0 0 0 0 0 1)                               # offset of the hot letter in the text
for i in "${!items[@]}"; do
    row=$(( 5 + 2 * i ))
    e2e_expect_at "$row" 26 "${items[i]}"
done
# The bar on the first item: the whole item black on grey.
e2e_expect_attr 5 26 70 ${#items[0]}
for i in 1 2 3 4 5; do
    row=$(( 5 + 2 * i )); h=${hot[i]}
    e2e_expect_attr "$row" $(( 26 + h )) 1E
    [ "$h" -gt 0 ] && e2e_expect_attr "$row" 26 1F "$h"
    e2e_expect_attr "$row" $(( 27 + h )) 1F $(( ${#items[i]} - h - 1 ))
done
expect_centred 20 "Select Option" 1F
e2e_wait_gone "TERMS OF USAGE"
# Cell for cell: the title in the top border, six items at column 25 of the window
# (screen column 26) on window rows 4-14, the bar on the first item, hot letters in
# yellow, the hint centred on window row 20, nothing else.
model_clear
model_put 0 34 "  MAIN MENU  "
for i in "${!items[@]}"; do
    model_put $(( 5 + 2 * i )) 26 "${items[i]}"
    [ "$i" -gt 0 ] && model_attr $(( 5 + 2 * i )) $(( 26 + ${hot[i]} )) 1 1E
done
model_attr 5 26 ${#items[0]} 70
model_centred 20 "Select Option"
expect_model

# The bar follows Down.
e2e_keys Down
e2e_wait_attr 7 26 70 ${#items[1]}
e2e_expect_attr 5 26 1E

e2e_keys x
e2e_expect_exit 0
e2e_check_restored
e2e_stop

# --- Escape on the title screen leaves at once ---
e2e_start "$GLYMARK_BIN"
e2e_wait_text "TERMS OF USAGE"
e2e_keys Escape
e2e_expect_exit 0 5
e2e_check_restored
e2e_stop

# --- No terminal: one line on stderr, exit code 0 ---
"$GLYMARK_BIN" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
rc=$?
[ "$rc" = 0 ] || e2e_fail "without a terminal: exit code $rc"
[ "$(wc -l < "$E2E_TMP/err")" = 1 ] || e2e_fail "without a terminal: stderr was: $(cat "$E2E_TMP/err")"
[ ! -s "$E2E_TMP/out" ] || e2e_fail "without a terminal: wrote to stdout: $(cat "$E2E_TMP/out")"

e2e_pass
