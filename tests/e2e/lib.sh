# lib.sh - drives a program in a real 80 x 25 terminal (tmux on a private socket).
#
# Source it from an e2e script:
#     source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
#     e2e_start "$GLYMARK_BIN"            # or: e2e_start env GLYMARK_PORTS=/dev/pts/7 -- "$GLYMARK_BIN"
#     e2e_wait_text "TERMS OF USAGE"
#     e2e_keys Enter
#     e2e_expect_row 5 "View/change METER settings"
#     [ "$(e2e_attr 5 26)" = 1E ] || e2e_fail "hot letter not yellow on blue"
#     e2e_keys x
#     e2e_expect_exit 0
#     e2e_check_restored
#     e2e_pass
#
# Every run gets its own temporary directory $E2E_TMP holding
#     $E2E_HOME    HOME of the program (also the parent of XDG_CONFIG_HOME)
#     $E2E_CONFIG  XDG_CONFIG_HOME of the program
#     $E2E_WORK    the program's working directory (its data files land here)
# The tmux server and the directory are removed when the script ends, however it ends,
# and a CUPS server started with e2e_cups_start is stopped. lib_x.sh builds on this
# file for the plot scripts that run a graphics terminal under X.
#
# e2e_start_meter runs the meter simulator ($METERSIM_BIN) on a pseudo-terminal; its
# path is then in $E2E_METER_PORT, ready for GLYMARK_PORTS. It is stopped when the
# script ends. Its idle lines come every $E2E_METER_IDLE_MS ms (default 1000), so the
# speed search finds it soon; a script about the search sets it empty for the meter's
# own 2 s. An idle line that the meter begins while the program pauses between the
# "DMF" reply and "DMP" (a loaded machine) lands in the dump, as it would from a real
# meter; the download sets it aside (tests/e2e/dump_cable_records.sh).
#
# Rows and columns are screen cells counted from 0, as the program counts them.
# Functions that check something call e2e_fail (which dumps the screen and exits 1).

set -u

E2E_SOCK="glymark-e2e-$$-${RANDOM}"
E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/glymark-e2e.XXXXXX")"
E2E_HOME="$E2E_TMP/home"
E2E_CONFIG="$E2E_HOME/.config"
E2E_WORK="$E2E_TMP/work"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"      # seconds a wait may take before it fails
mkdir -p "$E2E_HOME" "$E2E_CONFIG" "$E2E_WORK"
export E2E_TMP E2E_HOME E2E_CONFIG E2E_WORK

e2e_tmux() { tmux -L "$E2E_SOCK" "$@"; }

E2E_METER_PID=""
E2E_METER_PORT=""
E2E_METER_IDLE_MS="${E2E_METER_IDLE_MS-1000}"

_e2e_cleanup()
{
    e2e_stop_meter
    tmux -L "$E2E_SOCK" kill-server >/dev/null 2>&1
    e2e_cups_stop
    rm -rf "$E2E_TMP"
}
trap _e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP

# The terminal the program sees: 256 colours, so the bright foregrounds come out as
# colours 8-15 rather than as bold.
_e2e_term()
{
    if infocmp tmux-256color >/dev/null 2>&1; then echo tmux-256color
    elif infocmp screen-256color >/dev/null 2>&1; then echo screen-256color
    else echo screen; fi
}

# Prints the whole screen, one line per row, with row numbers.
e2e_dump()
{
    echo "----- screen (${E2E_SOCK}) -----"
    e2e_tmux capture-pane -p -t e2e 2>/dev/null | awk '{ printf "%02d|%s\n", NR - 1, $0 }'
    echo "-------------------------------"
}

e2e_fail()
{
    echo "FAIL: $*" >&2
    e2e_dump >&2
    exit 1
}

e2e_pass() { echo "PASS: ${0##*/}"; exit 0; }

# e2e_start [env VAR=value ... --] COMMAND [ARGS...]
# Runs COMMAND in a fresh 80 x 25 window (E2E_COLS, E2E_ROWS set another size) with HOME, XDG_CONFIG_HOME and the working
# directory of this run. Its exit code goes to $E2E_TMP/rc, the tty modes before and
# after it to $E2E_TMP/stty.before and stty.after; then the pane shows "E2E-SHELL$ "
# and stays open, so the screen after the program can still be read.
e2e_start()
{
    local envs=()
    if [ "${1:-}" = env ]; then
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
        [ "${1:-}" = -- ] && shift
    fi
    [ $# -gt 0 ] || e2e_fail "e2e_start: no command"
    rm -f "$E2E_TMP/rc" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
    {
        echo "cd $(printf %q "$E2E_WORK") || exit 1"
        echo "export HOME=$(printf %q "$E2E_HOME") XDG_CONFIG_HOME=$(printf %q "$E2E_CONFIG")"
        local e
        for e in "${envs[@]}"; do echo "export $(printf %q "$e")"; done
        echo "stty -g > $(printf %q "$E2E_TMP/stty.before")"
        printf '%q ' "$@"; echo
        echo "rc=\$?"
        echo "stty -g > $(printf %q "$E2E_TMP/stty.after")"
        echo "echo \$rc > $(printf %q "$E2E_TMP/rc.part") && mv $(printf %q "$E2E_TMP/rc.part") $(printf %q "$E2E_TMP/rc")"
        echo "printf 'E2E-SHELL\$ '"
        echo "exec sleep 100000"
    } > "$E2E_TMP/run.sh"
    cat > "$E2E_TMP/tmux.conf" <<EOF
set -g default-terminal $(_e2e_term)
set -g status off
set -g escape-time 0
set -g remain-on-exit on
EOF
    e2e_tmux -f "$E2E_TMP/tmux.conf" new-session -d -s e2e -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" \
        "bash $(printf %q "$E2E_TMP/run.sh")" || e2e_fail "tmux did not start"
}

# e2e_start_meter [metersim options] - (re)starts the simulated meter, its command log
# in $E2E_TMP/meter.log; its pty path goes to $E2E_METER_PORT.
e2e_start_meter()
{
    : "${METERSIM_BIN:?METERSIM_BIN is not set}"
    e2e_stop_meter
    rm -f "$E2E_TMP/meter.out" "$E2E_TMP/meter.err"
    local args=("$@") at=-1 quick="$E2E_TMP/meter-quick.scn" i replay=""
    for (( i = 0; i < ${#args[@]}; i++ )); do [ "${args[i]}" = --replay ] && replay=yes; done
    if [ -n "$E2E_METER_IDLE_MS" ] && [ -z "$replay" ]; then   # a replay has no idle lines of its own
        # The scenario given (or the built-in meter, written out) with the idle time.
        for (( i = 0; i < ${#args[@]}; i++ )); do [ "${args[i]}" = -s ] && at=$i; done
        if (( at >= 0 )); then
            cp "${args[at + 1]}" "$quick" || e2e_fail "no scenario ${args[at + 1]}"
            args[at + 1]="$quick"
        else
            "$METERSIM_BIN" -w "$quick" || e2e_fail "metersim could not write its meter"
            args=(-s "$quick" "${args[@]}")
        fi
        grep -q '^ *idle_line_ms' "$quick" ||
            printf '\nidle_line_ms = %s\n' "$E2E_METER_IDLE_MS" >> "$quick"
    fi
    "$METERSIM_BIN" -l "$E2E_TMP/meter.log" "${args[@]}" >"$E2E_TMP/meter.out" 2>"$E2E_TMP/meter.err" &
    E2E_METER_PID=$!
    for (( i = 0; i < 50; i++ )); do
        E2E_METER_PORT="$(head -n 1 "$E2E_TMP/meter.out" 2>/dev/null)"
        [ -n "$E2E_METER_PORT" ] && return 0
        sleep 0.1
    done
    e2e_fail "metersim gave no pty path: $(cat "$E2E_TMP/meter.err")"
}

# e2e_stop_meter - ends the simulated meter, if one runs.
e2e_stop_meter()
{
    if [ -n "$E2E_METER_PID" ]; then
        kill "$E2E_METER_PID" 2>/dev/null
        wait "$E2E_METER_PID" 2>/dev/null
    fi
    E2E_METER_PID=""
}

# e2e_to_main_menu - from the title screen: agree to the terms, wait for the main menu.
e2e_to_main_menu()
{
    e2e_wait_text "or ESCAPE to exit the program."
    e2e_keys Enter
    e2e_wait_text "MAIN MENU"
}

# e2e_start_download - from the title screen: 'D' on COM 1 and the key that starts the
# download; returns while the download runs.
e2e_start_download()
{
    e2e_to_main_menu
    e2e_keys d
    e2e_wait_text "COM 1"
    e2e_keys Enter
    e2e_wait_text "Press any key to start" 30
    e2e_keys Enter
}

# e2e_download_to_menu - from the title screen: 'D' on COM 1, the download, the data menu.
e2e_download_to_menu()
{
    e2e_start_download
    e2e_wait_text "Save METER data to disk" 60
}

# e2e_read_file_to_menu - from the main menu: 'R', Enter on the file the dialog offers,
# the data menu of the file read.
e2e_read_file_to_menu()
{
    e2e_keys r
    e2e_wait_text "Read METER Data File"
    e2e_keys Enter
    e2e_wait_text "Select Option"
}

# e2e_print_start - from a data menu: 'P' and Enter on the box before the printout.
e2e_print_start()
{
    e2e_keys p
    e2e_wait_text "Ready to begin printing data"
    e2e_keys Enter
}

# e2e_time_text TEXT [SECONDS] - e2e_wait_text, then prints how long the wait took in
# seconds (one decimal). Fails as e2e_wait_text does; call it as
#     waited="$(e2e_time_text "Printer Error" 15)" || exit 1
e2e_time_text()
{
    local start
    start=$(date +%s.%N)
    e2e_wait_text "$@" >&2
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", b - a }'
}

# e2e_data_file COUNT [N:NOTE ...] - a data file as the program saves it, on stdout: the
# header (patient JANE DOE) and COUNT readings, reading N (from 0) on 05/(20-N)/93 at
# 08:(2N) AM with the value 100+N, event 0, no flags, NOTE on reading N. The header's
# statistics are those of the readings (the mean cut to a whole number).
e2e_data_file()
{
    local count=$1 i arg
    local -a notes=()
    shift
    for arg in "$@"; do notes[${arg%%:*}]="${arg#*:}"; done
    printf '%-70s\r\n' "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE"
    printf '%-70s\r\n' "  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789"
    printf '%-59s\r\n\r\n' "$(printf '           MIN VAL: %3d     MAX VAL: %3d     AVG VAL: %3d' \
        100 $(( 100 + count - 1 )) $(( 100 + (count - 1) / 2 )))"
    printf '%s\r\n' "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES"
    printf '%s\r\n' "---    ----       ----      -----  -----  -------  --------------------"
    for (( i = 0; i < count; i++ )); do
        printf '%-51s%-20s\r\n' "$(printf 'WED  05/%02d/93  08:%02d:00 AM    %3d    0' \
            $(( 20 - i )) $(( i * 2 )) $(( 100 + i )))" "${notes[i]:-}"
    done
}

# e2e_quit_from_main_menu - 'X' at the main menu: the program ends with exit code 0 and
# the terminal as it was.
e2e_quit_from_main_menu()
{
    e2e_keys x
    e2e_expect_exit 0
    e2e_check_restored
}

# e2e_stop - ends the window and its program (a later e2e_start begins afresh).
e2e_stop()
{
    e2e_tmux kill-server >/dev/null 2>&1
    local i
    for (( i = 0; i < 50; i++ )); do e2e_tmux has-session 2>/dev/null || return 0; sleep 0.1; done
}

# e2e_keys KEY... - tmux key names (Enter, Escape, Up, BTab, F1, C-c) or literal text.
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# e2e_type TEXT - sends TEXT literally, character by character.
e2e_type() { e2e_tmux send-keys -t e2e -l "$1"; }

# e2e_screen - the screen as plain text, 25 lines.
e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

# e2e_row N - the text of screen row N (trailing blanks dropped).
e2e_row() { e2e_tmux capture-pane -p -t e2e -S "$1" -E "$1" | sed 's/[[:space:]]*$//'; }

# e2e_text_at ROW COL LEN - LEN characters of row ROW from column COL.
e2e_text_at()
{
    local line
    line="$(e2e_tmux capture-pane -p -N -t e2e -S "$1" -E "$1")"
    line="$(printf '%-80s' "$line")"
    printf '%s\n' "${line:$2:$3}"
}

# e2e_poll SECONDS COMMAND [ARGS...] - runs COMMAND every 0.1 s until it succeeds
# (returns 0) or SECONDS have passed (returns 1).
e2e_poll()
{
    local limit=$(( $1 * 10 )) i
    shift
    for (( i = 0; i < limit; i++ )); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

_e2e_screen_has() { e2e_screen 2>/dev/null | grep -qF -- "$1"; }
_e2e_screen_lacks() { ! _e2e_screen_has "$1"; }
_e2e_row_has() { e2e_row "$1" 2>/dev/null | grep -qF -- "$2"; }

# _e2e_attrs_are ROW COL HEX LEN - LEN cells from ROW, COL all show attribute HEX.
_e2e_attrs_are()
{
    local k
    local -a cells
    read -r -a cells <<< "$(e2e_attr_row "$1" 2>/dev/null)"
    for (( k = 0; k < $4; k++ )); do
        [ "${cells[$2 + k]:-}" = "$3" ] || return 1
    done
}

_e2e_output_at_least() { (( $(e2e_output_count "$1") >= $2 )); }

# e2e_wait_text TEXT [SECONDS] - waits until TEXT is somewhere on the screen.
e2e_wait_text()
{
    e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_screen_has "$1" ||
        e2e_fail "waited ${2:-$E2E_TIMEOUT} s for \"$1\""
}

# e2e_wait_gone TEXT [SECONDS] - waits until TEXT is nowhere on the screen.
e2e_wait_gone()
{
    e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_screen_lacks "$1" ||
        e2e_fail "waited ${2:-$E2E_TIMEOUT} s for \"$1\" to go"
}

# e2e_wait_row N TEXT [SECONDS] - waits until row N contains TEXT.
e2e_wait_row()
{
    e2e_poll "${3:-$E2E_TIMEOUT}" _e2e_row_has "$1" "$2" ||
        e2e_fail "waited ${3:-$E2E_TIMEOUT} s for \"$2\" on row $1"
}

# e2e_wait_attr ROW COL HEX [LEN [SECONDS]] - waits until LEN cells (default 1) from ROW,
# COL all show attribute HEX (as e2e_expect_attr reads them).
e2e_wait_attr()
{
    e2e_poll "${5:-$E2E_TIMEOUT}" _e2e_attrs_are "$1" "$2" "$3" "${4:-1}" ||
        e2e_fail "waited ${5:-$E2E_TIMEOUT} s for attribute $3 at $1,$2 (${4:-1} cells)"
}

# e2e_wait_output_count BYTE N [SECONDS] - waits until the byte was sent at least N times
# since e2e_record (a bell: the program has taken a key and refused it).
e2e_wait_output_count()
{
    e2e_poll "${3:-$E2E_TIMEOUT}" _e2e_output_at_least "$1" "$2" ||
        e2e_fail "waited ${3:-$E2E_TIMEOUT} s for $2 times $1 in the output"
}

# e2e_expect_row N TEXT - row N contains TEXT now.
e2e_expect_row()
{
    e2e_row "$1" | grep -qF -- "$2" || e2e_fail "row $1 lacks \"$2\""
}

# e2e_expect_at ROW COL TEXT - TEXT stands exactly at ROW, COL.
e2e_expect_at()
{
    local got
    got="$(e2e_text_at "$1" "$2" "${#3}")"
    [ "$got" = "$3" ] || e2e_fail "at $1,$2 expected \"$3\", got \"$got\""
}

# e2e_cells N - row N with its colour sequences (capture-pane -e).
e2e_cells() { e2e_tmux capture-pane -p -e -N -t e2e -S "$1" -E "$1"; }

# e2e_attr ROW COL - the IBM attribute byte (two hex digits, e.g. 1F) that the cell
# shows: foreground 0-15 (bright as colours 8-15 or as bold), background 0-7, blink.
# Curses colour numbers (red 1, blue 4 ...) are turned back into IBM order.
e2e_attr()
{
    local -a cells
    read -r -a cells <<< "$(e2e_attr_row "$1")"
    printf '%s\n' "${cells[$2]}"
}

# e2e_expect_attr ROW COL HEX [LEN] - LEN cells from ROW, COL all show attribute HEX.
e2e_expect_attr()
{
    local k
    local -a cells
    read -r -a cells <<< "$(e2e_attr_row "$1")"      # one capture for all the cells
    for (( k = 0; k < ${4:-1}; k++ )); do
        [ "${cells[$2 + k]}" = "$3" ] ||
            e2e_fail "attribute at $1,$(( $2 + k )): expected $3, got ${cells[$2 + k]}"
    done
}

# e2e_attr_row ROW - the attribute bytes of all 80 cells of the row, as two hex digits
# each, separated by blanks (one capture, the same reading as e2e_attr).
e2e_attr_row()
{
    local line col=0 i=0 n seq p fg=7 bg=0 bold=0 blink=0 c f out=""
    local -a ps
    local ibm=(0 4 2 6 1 5 3 7)
    line="$(LC_ALL=C.UTF-8 e2e_cells "$1")"
    local LC_ALL=C.UTF-8
    n=${#line}
    while (( i < n && col < 80 )); do
        c="${line:i:1}"
        if [ "$c" = $'\e' ] && [ "${line:i+1:1}" = "[" ]; then
            seq=""; i=$(( i + 2 ))
            while (( i < n )) && [[ "${line:i:1}" != [A-Za-z] ]]; do seq+="${line:i:1}"; i=$(( i + 1 )); done
            if [ "${line:i:1}" = m ]; then
                IFS=';:' read -r -a ps <<< "${seq:-0}"
                local k=0
                while (( k < ${#ps[@]} )); do
                    p="${ps[k]:-0}"
                    case "$p" in
                        0) fg=7; bg=0; bold=0; blink=0 ;;
                        1) bold=1 ;;
                        5) blink=1 ;;
                        22) bold=0 ;;
                        25) blink=0 ;;
                        39) fg=7 ;;
                        49) bg=0 ;;
                        3[0-7]) fg=${ibm[p-30]} ;;
                        4[0-7]) bg=${ibm[p-40]} ;;
                        9[0-7]) fg=$(( ${ibm[p-90]} + 8 )) ;;
                        10[0-7]) bg=${ibm[p-100]} ;;
                        38|48)
                            if [ "${ps[k+1]:-}" = 5 ]; then
                                local v=${ps[k+2]:-0} m
                                if (( v < 8 )); then m=${ibm[v]}; elif (( v < 16 )); then m=$(( ${ibm[v-8]} + 8 )); else m=7; fi
                                if [ "$p" = 38 ]; then fg=$m; else bg=$(( m & 7 )); fi
                                k=$(( k + 2 ))
                            fi ;;
                    esac
                    k=$(( k + 1 ))
                done
            fi
            i=$(( i + 1 ))
            continue
        fi
        f=$fg
        (( bold && f < 8 )) && f=$(( f + 8 ))
        out+="$(printf '%02X' $(( (blink << 7) | (bg << 4) | f ))) "
        col=$(( col + 1 )); i=$(( i + 1 ))
    done
    printf '%s\n' "${out% }"
}

# e2e_expect_screen TEXTFILE ATTRFILE - the whole screen, cell for cell: TEXTFILE holds
# 25 lines of 80 characters, ATTRFILE 25 lines of 80 blank-separated hex attributes.
e2e_expect_screen()
{
    local r want got
    for (( r = 0; r < 25; r++ )); do
        want="$(sed -n "$(( r + 1 ))p" "$1")"
        got="$(e2e_text_at "$r" 0 80)"
        [ "$got" = "$want" ] || e2e_fail "row $r: expected \"$want\", got \"$got\""
        want="$(sed -n "$(( r + 1 ))p" "$2")"
        got="$(e2e_attr_row "$r")"
        [ "$got" = "$want" ] || e2e_fail "attributes of row $r: expected $want, got $got"
    done
}

# e2e_flag NAME - a tmux pane flag: alternate_on, cursor_flag, mouse_any_flag ...
e2e_flag() { e2e_tmux display -p -t e2e "#{$1}"; }

# e2e_pid - process id of the program the window runs (a child of the pane's shell).
e2e_pid() { pgrep -P "$(e2e_flag pane_pid)" | head -n 1; }

# e2e_record - from now on every byte the program sends to the terminal is appended to
# $E2E_TMP/output (the bells, the escape sequences), for e2e_output_has.
e2e_record() { : > "$E2E_TMP/output"; e2e_tmux pipe-pane -o -t e2e "cat >> $(printf %q "$E2E_TMP/output")"; }

# e2e_output_count BYTE - how many times the byte (a printf escape such as '\a') was sent
# since e2e_record.
e2e_output_count() { LC_ALL=C tr -cd "$(printf "$1")" < "$E2E_TMP/output" | wc -c; }

# e2e_resize COLS ROWS - resizes the window (the program gets SIGWINCH).
e2e_resize() { e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }

# e2e_wait_exit [SECONDS] - waits for the program to end; prints its exit code.
e2e_wait_exit()
{
    e2e_poll "${1:-$E2E_TIMEOUT}" test -f "$E2E_TMP/rc" ||
        e2e_fail "the program did not end within ${1:-$E2E_TIMEOUT} s"
    cat "$E2E_TMP/rc"
}

# e2e_expect_exit CODE [SECONDS] - the program ends with exit code CODE.
e2e_expect_exit()
{
    local rc
    rc="$(e2e_wait_exit "${2:-$E2E_TIMEOUT}")" || exit 1
    [ "$rc" = "$1" ] || e2e_fail "exit code $rc, expected $1"
}

# e2e_check_restored - after the program ended: the shell's line is back, the alternate
# screen is left, the cursor is shown, mouse reporting is off and the tty modes are as
# they were before the program started.
e2e_check_restored()
{
    [ -f "$E2E_TMP/rc" ] || e2e_fail "the program is still running"
    e2e_wait_text 'E2E-SHELL$'
    [ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still on the alternate screen"
    [ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor left hidden"
    [ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse reporting left on"
    [ "$(e2e_flag mouse_standard_flag)" = 0 ] || e2e_fail "mouse button reporting left on"
    [ "$(e2e_flag mouse_sgr_flag)" = 0 ] || e2e_fail "SGR mouse mode left on"
    [ "$(e2e_flag keypad_cursor_flag)" = 0 ] || e2e_fail "cursor keys left in application mode"
    cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" ||
        e2e_fail "tty modes changed: $(cat "$E2E_TMP/stty.before") -> $(cat "$E2E_TMP/stty.after")"
}

# e2e_click ROW COL [BUTTON] - a mouse press and release (SGR report) at the cell.
# BUTTON 0 left (default), 2 right. Sent as raw bytes, as the terminal would send them.
e2e_click()
{
    local b=${3:-0} x=$(( $2 + 1 )) y=$(( $1 + 1 ))
    e2e_tmux send-keys -t e2e -l $'\e'"[<${b};${x};${y}M"
    e2e_tmux send-keys -t e2e -l $'\e'"[<${b};${x};${y}m"
}

# e2e_wheel ROW COL up|down - one wheel step over a cell, as an SGR mouse report.
e2e_wheel()
{
    local b=64 x=$(( $2 + 1 )) y=$(( $1 + 1 ))
    [ "$3" = down ] && b=65
    e2e_tmux send-keys -t e2e -l $'\e'"[<${b};${x};${y}M"
}

# ----- a CUPS server of the test's own -----
#
# e2e_cups_start - installs Debian's cups when cupsd is missing, then starts cupsd in
# the foreground with its own configuration and directories under $E2E_CUPS (a fresh
# directory), listening only on the socket $E2E_CUPS/run/cups.sock, which it exports as
# CUPS_SERVER. The server is stopped by e2e_cups_stop, which the cleanup runs.
# e2e_cups_queue NAME FILE - a raw queue NAME whose jobs our capture backend appends to
# FILE byte for byte.
# e2e_cups_driver_queue NAME FILE - a queue NAME with a driver: cups-filters' generic PDF
# printer description, so a job is converted by the filters and FILE gets what a PDF
# printer would (a short PJL prefix, then the PDF).
# e2e_cups_fullpage_queue NAME FILE - a queue NAME with cups-pdf's printer description,
# which declares the whole page printable (a PostScript printer: FILE gets PostScript).
# e2e_cups_gate_queue NAME FILE [nopaper] - a raw queue whose backend takes the job into
# FILE and then holds it until FILE.release exists, as a printer that is switched off
# (never released) or slow; with nopaper it first reports `STATE: +media-empty-error`,
# as a printer out of paper does, and clears it when released.
E2E_CUPS=""
E2E_CUPS_PID=""

e2e_cups_start()
{
    if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
        echo "installing Debian's cups"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
            cups >/dev/null 2>&1 ||
        { apt-get update -qq -o DPkg::Lock::Timeout=300 >/dev/null 2>&1 &&
          DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
              cups >/dev/null 2>&1; } || e2e_fail "cups could not be installed"
    fi
    E2E_CUPS="$(mktemp -d "${TMPDIR:-/tmp}/glymark-cups.XXXXXX")"
    # cupsd runs the backend as user lp, which must reach the capture files.
    chmod 755 "$E2E_CUPS"
    mkdir -p "$E2E_CUPS"/{run,spool,cache,state,log,tmp,ppd,bin/backend,capture}
    chmod 777 "$E2E_CUPS/capture"
    chmod 1777 "$E2E_CUPS/tmp"        # the filters run as lp and make their files here
    ln -s /usr/lib/cups/daemon "$E2E_CUPS/bin/daemon"      # cupsd runs children through cups-exec
    ln -s /usr/lib/cups/filter "$E2E_CUPS/bin/filter"
    cat > "$E2E_CUPS/bin/backend/capture" <<'EOF_BACKEND'
#!/bin/sh
# capture:FILE - appends each job to FILE unchanged.
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Capture to a file"'
    exit 0
fi
out="${DEVICE_URI#capture:}"
if [ $# -ge 6 ]; then cat -- "$6" >> "$out"; else cat >> "$out"; fi
EOF_BACKEND
    chmod 755 "$E2E_CUPS/bin/backend/capture"
    cat > "$E2E_CUPS/bin/backend/gate" <<'EOF_BACKEND'
#!/bin/sh
# gate:FILE or gate:FILE:nopaper - takes the job into FILE, then holds it until
# FILE.release exists. cupsd ends it with SIGTERM when the job is cancelled.
if [ $# -eq 0 ]; then
    echo 'direct gate "Unknown" "A printer that holds its jobs"'
    exit 0
fi
out="${DEVICE_URI#gate:}"
paper=""
case "$out" in *:nopaper) out="${out%:nopaper}"; paper=no ;; esac
[ -n "$paper" ] && echo 'STATE: +media-empty-error' >&2
if [ $# -ge 6 ]; then cat -- "$6" >> "$out"; else cat >> "$out"; fi
while [ ! -e "$out.release" ]; do sleep 0.2; done
[ -n "$paper" ] && echo 'STATE: -media-empty-error' >&2
exit 0
EOF_BACKEND
    chmod 755 "$E2E_CUPS/bin/backend/gate"
    cat > "$E2E_CUPS/cupsd.conf" <<EOF_CONF
Listen $E2E_CUPS/run/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF_CONF
    cat > "$E2E_CUPS/cups-files.conf" <<EOF_FILES
ServerRoot $E2E_CUPS
RequestRoot $E2E_CUPS/spool
CacheDir $E2E_CUPS/cache
StateDir $E2E_CUPS/state
TempDir $E2E_CUPS/tmp
ServerBin $E2E_CUPS/bin
DataDir /usr/share/cups
AccessLog $E2E_CUPS/log/access_log
ErrorLog $E2E_CUPS/log/error_log
PageLog $E2E_CUPS/log/page_log
EOF_FILES
    cupsd -f -c "$E2E_CUPS/cupsd.conf" -s "$E2E_CUPS/cups-files.conf" \
        </dev/null >"$E2E_CUPS/log/cupsd.out" 2>&1 &
    E2E_CUPS_PID=$!
    export CUPS_SERVER="$E2E_CUPS/run/cups.sock"
    local i
    for (( i = 0; i < 100; i++ )); do
        # lpstat -r exits 0 either way; only its text tells whether cupsd answers.
        [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && return 0
        kill -0 "$E2E_CUPS_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "cupsd did not start: $(cat "$E2E_CUPS/log/cupsd.out" "$E2E_CUPS/log/error_log" 2>/dev/null | tail -n 5)"
}

e2e_cups_queue()
{
    local out
    out="$(lpadmin -p "$1" -E -v "capture:$2" -m raw 2>&1)" ||
        e2e_fail "lpadmin could not make queue $1: $out"
}

e2e_cups_driver_queue()
{
    local ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd out
    [ -r "$ppd" ] || e2e_fail "cups-filters' $ppd is missing"
    out="$(lpadmin -p "$1" -E -v "capture:$2" -P "$ppd" 2>&1)" ||
        e2e_fail "lpadmin could not make queue $1: $out"
}

e2e_cups_fullpage_queue()
{
    local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd out
    if [ ! -r "$ppd" ]; then
        echo "installing Debian's printer-driver-cups-pdf"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
            printer-driver-cups-pdf >/dev/null 2>&1 || e2e_fail "$ppd is missing"
    fi
    out="$(lpadmin -p "$1" -E -v "capture:$2" -P "$ppd" 2>&1)" ||
        e2e_fail "lpadmin could not make queue $1: $out"
}

e2e_cups_gate_queue()
{
    local out uri="gate:$2"
    [ "${3:-}" = nopaper ] && uri="$uri:nopaper"
    out="$(lpadmin -p "$1" -E -v "$uri" -m raw 2>&1)" ||
        e2e_fail "lpadmin could not make queue $1: $out"
}

e2e_cups_stop()
{
    if [ -n "$E2E_CUPS_PID" ]; then
        kill "$E2E_CUPS_PID" 2>/dev/null
        local i
        for (( i = 0; i < 50; i++ )); do
            kill -0 "$E2E_CUPS_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$E2E_CUPS_PID" 2>/dev/null
        wait "$E2E_CUPS_PID" 2>/dev/null
        E2E_CUPS_PID=""
    fi
    if [ -n "$E2E_CUPS" ]; then
        rm -rf "$E2E_CUPS"
        E2E_CUPS=""
    fi
}
