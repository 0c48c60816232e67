# A download through a cable that changes the dump's bytes the way a real line does,
# against the same meter's download through a clean cable: a NUL inside a reading, CR
# alone or CR CR LF for every line end, an empty line between two readings, stray
# bytes between two lines. Each saved file is the clean one byte for byte (the
# download's date and time apart). CABLE_CASES picks cases (default all).
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
source "${E2E_DIR:-$(dirname "$0")}/../support/cable_e2e.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}" "${METERSIM_BIN:?METERSIM_BIN is not set}"
E2E_TIMEOUT=20

cable_download "$E2E_TMP/clean.DAT"
size=$(stat -c %s "$E2E_TMP/clean.DAT")
[ "$size" = $((345 + 73 * 40)) ] || e2e_fail "the clean download saved $size bytes"

# name, then the cable's changes (line 0 the header; reading i is line i+1)
run_case()
{
    local name=$1
    shift
    case " ${CABLE_CASES:-$name} " in *" $name "*) ;; *) return 0 ;; esac
    cable_download "$E2E_TMP/$name.DAT" "$@"
    cable_same_file "$E2E_TMP/clean.DAT" "$E2E_TMP/$name.DAT"
    echo "$name: the file is the clean one"
}

run_case nul_in_reading --insert 4:12 '\x00'
run_case cr_only --line-end cr
run_case cr_cr_lf --line-end crcrlf
run_case empty_line --insert 6:0 '\r\n'
run_case stray_bytes --insert 8:0 '\xff\xfe#'
e2e_pass
