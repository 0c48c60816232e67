# scripts/demo.sh in a real terminal, run from the checkout as a new user runs it: the
# program comes up against the simulator, a download is saved, printed and plotted (the
# demo's printer and graph output work without any setting), and at the end the demo
# names its scratch directory, which holds the data file, the printout, the plot and
# the simulator's log; the checkout gains no file.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

src="$(cd "$E2E_DIR/../.." && pwd)"
# The demo builds into the checkout's build/: only where that is this very build is
# there nothing to build (elsewhere it would build the program a second time).
[ "$src/build/glymark" -ef "$GLYMARK_BIN" ] ||
    { echo "SKIP: the build is not $src/build"; exit 77; }

before="$(cd "$src" && git status --porcelain --untracked-files=all 2>/dev/null | sort)"
e2e_start env TMPDIR="$E2E_TMP" -- \
    bash -c "cd $(printf %q "$src") && unset DISPLAY GLYMARK_GRAPHICS GLYMARK_PRINTER TMUX && scripts/demo.sh"
e2e_wait_text "or ESCAPE to exit the program." 120
e2e_download_to_menu

e2e_keys p                                       # Print: the demo's file printer
e2e_wait_text "Ready to begin printing data"
e2e_keys Enter
e2e_wait_text "Printing  Completed" 20
e2e_wait_gone "Printing  Completed"

e2e_keys l                                       # Plot: no terminal graphics, a PNG
e2e_wait_text "Enter starting and ending"
e2e_keys Enter Enter
e2e_wait_text "values selected for plotting"
e2e_keys Enter Enter
e2e_wait_text "The graph is written to the file"
e2e_keys Enter
e2e_wait_text "or Escape to return"
e2e_keys Escape
e2e_wait_text "Enter starting and ending"
e2e_keys Escape
e2e_wait_text "pLot METER data"

e2e_keys s                                       # Save under the proposed name
e2e_wait_text "Save Data to Disk File"
e2e_keys Enter
e2e_wait_gone "Save Data to Disk File"
e2e_keys r
e2e_wait_text "MAIN MENU"
e2e_keys Escape                                  # leaves at once
e2e_wait_text "The demo's files are in" 20
e2e_wait_text "every command the simulator received"

dir="$(e2e_screen | sed -n "s/^The demo's files are in \(.*\):$/\1/p" | head -n 1)"
[ -n "$dir" ] && [ -d "$dir" ] || e2e_fail "no scratch directory named: $(e2e_screen)"
case "$dir" in "$E2E_TMP"/*) ;; *) e2e_fail "the scratch directory $dir is not under TMPDIR" ;; esac
ls "$dir"/*.DAT >/dev/null 2>&1 || e2e_fail "no data file in $dir: $(ls "$dir")"
[ -s "$dir/printout.txt" ] || e2e_fail "no printout in $dir"
[ -s "$dir/plot.png" ] || e2e_fail "no plot in $dir"
grep -q "DMP" "$dir/metersim.log" || e2e_fail "the simulator's log lacks the download"
e2e_screen | grep -q "\.DAT  *a data file saved" || e2e_fail "the data file is not named: $(e2e_screen)"

after="$(cd "$src" && git status --porcelain --untracked-files=all 2>/dev/null | sort)"
[ "$before" = "$after" ] || e2e_fail "the checkout changed: $(diff <(echo "$before") <(echo "$after"))"
e2e_pass
