# A plot of a download in a real terminal with the graph kept as a PNG file
# (GLYMARK_GRAPHICS=png:PATH): both forms accepted as they come; once the file is
# written the plot window says so, with its name, and that a key goes on; the file is
# then a 640 x 480 picture whose two axes are drawn, and a key brings back the scale form.
source "${E2E_DIR:-$(dirname "$0")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

png="$E2E_TMP/plot.png"
e2e_start_meter --readings 20
e2e_start env GLYMARK_PORTS="$E2E_METER_PORT" GLYMARK_GRAPHICS="png:$png" -- "$GLYMARK_BIN"
e2e_to_main_menu
e2e_keys d
e2e_wait_text "METER is attached, or Escape to abort"
e2e_keys 1
e2e_wait_text "Press any key to start" 30
e2e_keys Enter
e2e_wait_text "pLot METER data" 30
e2e_keys l
e2e_wait_text "Enter starting and ending"
e2e_keys Enter Enter                  # the starting date, then the ending date
e2e_wait_text "values selected for plotting"
e2e_keys Enter Enter                  # the minimum, then the maximum: the graph
# The note stands in the plot window (screen rows 3-21, columns 15-65) in its colours,
# where the form's prompt was; the file is complete by then.
e2e_wait_row 17 "The graph is written to the file"
e2e_expect_row 18 "$png"
e2e_expect_row 19 "Press any key to continue"
e2e_expect_attr 18 16 5F 49
_e2e_screen_lacks "or Escape to return" || e2e_fail "the form's prompt stands beside the note"
check_png()
{
python3 - "$png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, w = 8, b'', 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
print('PNG', w, 'x', h, 'depth', depth, 'colour type', ctype)
assert (w, h) == (640, 480), 'size'
assert depth == 8 and ctype in (0, 2, 3), 'layout'
bpp = {0: 1, 2: 3, 3: 1}[ctype]
raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
back = rows[0][:bpp]
ink = lambda x, y: rows[y][x * bpp:(x + 1) * bpp] != back
assert all(ink(x, 437) for x in range(63, 620)), 'horizontal axis'
assert all(ink(63, y) for y in range(23, 438)), 'vertical axis'
assert not ink(320, 470), 'background below the labels'
PY
}
check_png > "$E2E_TMP/png_check.log" 2>&1 ||
    e2e_fail "the PNG does not hold the graph's axes: $(tail -n 1 "$E2E_TMP/png_check.log")"
cat "$E2E_TMP/png_check.log"

e2e_keys Enter                         # the graph's key: the scale form again
e2e_wait_text "or Escape to return"
e2e_expect_row 15 "values selected for plotting"
_e2e_screen_lacks "The graph is written" || e2e_fail "the note outlived the graph"
e2e_keys Escape
e2e_wait_text "Enter starting and ending"
e2e_pass
