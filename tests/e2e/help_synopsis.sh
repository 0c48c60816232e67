# Every option that a program's --help names stands in the SYNOPSIS of its manual page
# (a short and a long name given together, "-o, --output", count as one option there),
# and every option of a SYNOPSIS is one the program's help knows: glymark,
# glymark-export, metersim.
set -u
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"
: "${GLYMARK_EXPORT_BIN:?GLYMARK_EXPORT_BIN is not set}"
man_dir="$(cd "${E2E_DIR:-$(dirname "$0")}/../../man" && pwd)"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# options_in TEXT - the option words of a text, one a line: a dash or two and a name,
# standing after a blank, a bracket, a bar or the start of a line.
options_in()
{
    grep -oE '(^|[][ |(])--?[A-Za-z][A-Za-z0-9-]*' <<< "$1" | sed -E 's/^[][ |(]//' | sort -u
}

# synopsis PAGE - the SYNOPSIS section of a page's source, its \- as dashes.
synopsis()
{
    sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$1" | sed '1d;$d' | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'
}

check()
{
    local prog="$1" page="$2" help syn opt alias
    help="$("$prog" --help 2>&1)" || fail "$prog --help: exit $?"
    syn="$(synopsis "$page")"
    [ -n "$syn" ] || { fail "$page has no SYNOPSIS"; return; }
    local syn_opts help_opts
    syn_opts="$(options_in "$syn")"
    help_opts="$(options_in "$help")"
    while read -r opt; do
        [ -n "$opt" ] || continue
        grep -qxF -- "$opt" <<< "$syn_opts" && continue
        # The other name of the same option on its help line ("-h, --help").
        alias="$(grep -E -- "(^|[ ,])$opt(,|[ ]|$)" <<< "$help" |
                 grep -oE -- '(^|[ ])--?[A-Za-z][A-Za-z0-9-]*, --?[A-Za-z][A-Za-z0-9-]*' |
                 grep -F -- "$opt" | tr ',' '\n' | tr -d ' ' | grep -vxF -- "$opt" | head -n 1)"
        [ -n "$alias" ] && grep -qxF -- "$alias" <<< "$syn_opts" && continue
        fail "${page##*/}: the SYNOPSIS lacks $opt, which $(basename "$prog") --help names"
    done <<< "$help_opts"
    while read -r opt; do
        [ -n "$opt" ] || continue
        grep -qxF -- "$opt" <<< "$help_opts" ||
            fail "${page##*/}: the SYNOPSIS names $opt, which $(basename "$prog") --help does not"
    done <<< "$syn_opts"
}

check "$GLYMARK_BIN" "$man_dir/glymark.1.in"
check "$GLYMARK_EXPORT_BIN" "$man_dir/glymark-export.1.in"
check "$METERSIM_BIN" "$man_dir/metersim.1.in"
[ "$failed" = 0 ] || exit 1
echo "PASS: ${0##*/}"
