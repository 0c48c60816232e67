#!/usr/bin/env python3
"""Writes the fuzz seed corpus: a few well-formed dumps in the fuzz input form
(byte 0 rec_trap, 80 bytes of clock reply, then the dump), with checksums computed
here. Run it from anywhere; it writes into corpus/ beside itself."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def tail(content, sep=b' '):
    return content + sep + b'%04X' % (sum(content) & 0xFFFF) + b'\r\n'


def header_line(units=b'MG/DL ', count=3, quote50=False, dayfirst=False):
    k = 1 if quote50 else 0
    mmol = units[1:2] != b'G'
    s = bytearray(b' ' * ((75 if mmol else 74) + k))
    s[0:1] = b'H'
    s[1:4] = b'%3d' % count
    s[7:16] = b'AB1234567'
    s[30:31] = b'D' if dayfirst else b'M'
    if quote50:
        s[50:51] = b'"'
    s[50 + k:56 + k] = units
    s[61 + k:65 + k] = b' 2.2' if mmol else b' 40 '
    at = (71 if mmol else 70) + k
    s[at:at + 4] = b'22.2' if mmol else b'400 '
    return tail(bytes(s))


def reading(value, mark=b' ', date=b'05/19/93', time=b'08:31:00 AM', event=b'A'):
    c = (b'P "MON","' + date + b'","' + time + b'","' + mark + b' ' + value +
         b'","' + event)
    return tail(c, b'"')


def clock():
    m = bytearray(b' ' * 80)
    m[0:3] = b'DMF'
    m[9:17] = b'05/19/93'
    m[20:31] = b'08:31:00 AM'
    return bytes(m)


def seed(name, lines):
    data = bytes([len(lines)]) + clock() + b''.join(lines)
    with open(os.path.join(HERE, 'corpus', name), 'wb') as f:
        f.write(data)


os.makedirs(os.path.join(HERE, 'corpus'), exist_ok=True)
seed('mg_three', [header_line(count=3), reading(b'  95'), reading(b' 120', b'!'),
                  reading(b' 150')])
seed('mmol_quote50', [header_line(b'MMOL/L', 3, quote50=True, dayfirst=True),
                      reading(b'  5.0'), reading(b'HI   '), reading(b' 6.3?')])
seed('mg_full_250', [header_line(count=250)] +
     [reading(b'%4d' % (40 + i), b'C' if i % 17 == 0 else b' ') for i in range(250)])
seed('mg_damaged', [header_line(count=3), reading(b' 100'),
                    b'P "TUE","05/18/93" broken line\r\n', reading(b'HI  ', b'C')])


# Boundary inputs kept with the regression cases: a dump that fills the whole buffer
# with no terminator and ends inside a line, and a header whose 255 readings leave
# rec_trap at 0.
def regression(name, trap, body):
    with open(os.path.join(HERE, 'regressions', name), 'wb') as f:
        f.write(bytes([trap]) + clock() + body)


os.makedirs(os.path.join(HERE, 'regressions'), exist_ok=True)
body = header_line(count=250) + b''.join(reading(b' 100') for _ in range(250))
body = (body + b'P "MON","05/19/93","08:31' * 20)[:13100]
regression('full_buffer_no_terminator', 251, body)
regression('announced_255', 0, header_line(count=255) + reading(b' 100'))
