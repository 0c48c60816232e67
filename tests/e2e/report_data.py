#!/usr/bin/env python3
"""Writes a data file of 250 readings over about nine weeks, as the meter's download
leaves it (newest record first), for the report's tests and samples: four readings a
day at changing times, one HI, three flagged, notes with accented letters (code page
437) and texts a spreadsheet would take for a formula or a date.

    report_data.py FILE [--mmol] [--count N] [--days-per-reading D]

or, imported, write_file(path, mmol, count, spread, start_day).
"""
import random
import sys

CP437 = {"é": 0x82, "ü": 0x81, "ä": 0x84, "ö": 0x94, "à": 0x85}
NOTES = ["Café au lait", "=1+1", "12/5", "vor dem Frühstück", "after run", "Pizza à midi",
         "sick day", "Brötchen"]
DAYS = ["MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"]


def cp437(s):
    return bytes(CP437.get(ch, ord(ch)) for ch in s)


def header(mmol, name=b"JANE DOE", serial=b"123456789"):
    h = bytearray(b" " * 345)
    def put(at, b):
        h[at:at + len(b)] = b
    put(0, b"  DATE: 07/10/93   TIME: 08:31:00 AM   NAME: " + name)
    put(70, b"\r\n  UNITS: " + (b"MMOL/L" if mmol else b"MG/DL ") +
        b"    CHK MIN: " + (b" 4.2" if mmol else b"  75") +
        b"    CHK MAX: " + (b" 8.9" if mmol else b" 160") + b"    SER NO: " + serial)
    put(142, b"\r\n           MIN VAL:         MAX VAL:         AVG VAL:       ")
    put(203, b"\r\n\r\nDAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n")
    put(272, b"---    ----       ----      -----  -----  -------  --------------------\r\n")
    return bytes(h)


def record(y, mo, d, weekday, h, mi, value, mmol, flag=b"", note=""):
    r = bytearray(b" " * 73)
    def put(at, b):
        r[at:at + len(b)] = b
    put(0, DAYS[weekday].encode())
    put(5, b"%02d/%02d/%02d" % (mo, d, y % 100))
    h12 = h % 12 or 12
    put(15, b"%2d:%02d:00 %s" % (h12, mi, b"PM" if h >= 12 else b"AM"))
    if value == "HI":
        put(29, b"HI  " if not mmol else b"HI   ")
    elif mmol:
        put(29, b"%5.1f" % (value / 18.016))
    else:
        put(29, b"%4d" % value)
    put(37, b"0")
    put(42, flag)
    put(51, cp437(note)[:20])
    put(71, b"\r\n")
    return bytes(r)


def write_file(path, mmol=False, count=250, spread=0.25, start_day=0):
    """count readings, spread days apart, from 1993-05-03 + start_day."""
    import datetime
    rnd = random.Random(19 + start_day)
    start = datetime.datetime(1993, 5, 3, 0, 0) + datetime.timedelta(days=start_day)
    recs = []
    slots = [7, 12, 18, 22]
    for i in range(count):
        day = int(i * spread)
        hour = slots[i % 4] + rnd.choice([-1, 0, 0, 1])
        t = start + datetime.timedelta(days=day, hours=hour, minutes=rnd.randrange(60))
        base = {7: 120, 12: 150, 18: 170, 22: 140}[slots[i % 4]]
        value = max(40, min(480, int(rnd.gauss(base, 45))))
        if i == 100:
            value = "HI"
        flag = b"CHK" if i in (30, 130, 230) else b""
        note = NOTES[i % len(NOTES)] if i % 5 == 0 else ""
        recs.append(record(t.year, t.month, t.day, t.weekday(), t.hour, t.minute, value,
                           mmol, flag, note))
    with open(path, "wb") as f:
        f.write(header(mmol) + b"".join(reversed(recs)))


def main():
    args = sys.argv[1:]
    count = int(args[args.index("--count") + 1]) if "--count" in args else 250
    spread = float(args[args.index("--days-per-reading") + 1]) if "--days-per-reading" in args else 0.25
    write_file(args[0], "--mmol" in args, count, spread)


if __name__ == "__main__":
    main()
