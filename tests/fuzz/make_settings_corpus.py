#!/usr/bin/env python3
"""Writes the inputs of the settings-reply fuzz target (fuzz_settings_replies.cpp): the
seeds in settings_corpus/ (a meter in each display format answering the entry, the live
clock and the language, with key walks through the editors, a retry and a silent meter)
and the kept cases in settings_regressions/ (overlong and short replies).

Input: byte 0 the number of key bytes, the key bytes (indices into KEYS, the target's
table), then one reply per command: control byte, length, the line's bytes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The target's key table, in its order: '' is the idle turn (the live clock's).
KEYS = ['', 'Esc', 'Enter', 'Up', 'Down', 'Left', 'Right', 'Home', 'End', 'Tab', 'STab',
        'S', 'L', 'U', 'B', 'P', 'A', 'I', 'R', 'D', 'T', 'M',
        'E', 'F', 'G', 'N', 'C', 'W', 'Y', 'H', '2', '9', '1', '3']

SILENT, RAW, NO_SEND, FRAMING = 1, 2, 4, 8


def reply(line, ctl=0):
    b = line.encode('latin-1')
    return bytes([ctl, len(b)]) + b


def setting(letter, code, value):
    return reply('S%s%s "%s' % (letter, code, value))


def clock(day_first, hour24, lead='F'):
    date = '19.05.96' if day_first else '05/19/96'
    time = '09:15:00   ' if hour24 else '09:15:00 AM'
    return reply('%s "SUN","%s","%s' % (lead, date, time))


def entry(day_first, hour24, lang='ENGLSH'):
    """The replies to the screen's entry, in the order it asks, and the first clock
    reading of its menu."""
    return [setting('L', '?', lang), setting('L', '0', 'ENGLSH'),
            setting('S', '?', 'CODE 5'), setting('U', '?', 'MG/DL '),
            setting('B', '?', ' BEEP '), setting('P', '?', 'DEC PT'),
            setting('D', '?', ' D.M.Y' if day_first else ' M.D.Y'),
            setting('T', '?', '24:00 ' if hour24 else 'AM/PM '),
            setting('R', '?', '  9600'), clock(day_first, hour24),
            setting('C', '?', 'RS-232'), clock(day_first, hour24)]


def write(folder, name, keys, replies):
    data = bytes([len(keys)]) + bytes(KEYS.index(k) for k in keys) + b''.join(replies)
    with open(os.path.join(HERE, folder, name), 'wb') as f:
        f.write(data)


def seed(name, keys, replies):
    write('settings_corpus', name, keys, replies)


def leave(lang='0'):
    return [setting('L', lang, 'ENGLSH')]


m12, m24 = clock(False, False), clock(False, True)
seed('escape_at_once', ['Esc'], entry(False, False) + leave())
seed('day_first_24h', ['Esc'], entry(True, True, 'DEUTSC') + leave('7'))
# The live clock ticking twice while the menu waits.
seed('live_clock', ['', '', 'Esc'], entry(False, False) + [m12, m12] + leave())
seed('time_editor_hour', ['T', 'H', 'Down', 'Enter', 'Esc'],
     entry(False, False) + [clock(False, False, 'T'), m12, m12] + leave())
seed('date_editor_day', ['D', 'D', 'Down', 'Down', 'Enter', 'Esc'],
     entry(True, False) + [clock(True, False, 'T'), clock(True, False), clock(True, False)]
     + leave())
seed('units_then_format', ['U', 'M', 'I', '2', 'Esc'],
     entry(False, False) + [setting('U', '1', 'MMOL/L'), m12, setting('T', '1', '24:00 '),
                            m24, m24] + leave())
seed('language_pick', ['L', 'Down', 'Down', 'Enter', 'Esc'],
     entry(False, False) + [m12, m12] + leave('2'))
seed('strip_code', ['S', 'Down', 'Down', 'Enter', 'Esc'],
     entry(False, False) + [setting('S', '2', 'CODE 3'), m12] + leave())
seed('rate_and_mode', ['R', '2', 'M', 'Up', 'Enter', 'Esc'],
     entry(False, False) + [setting('R', '3', '  2400'), m12, setting('C', '3', 'DATA B'),
                            m12] + leave())
# A failed reading, retried from the box; then a silent meter given up on.
seed('retry_box', ['Enter', 'Esc'],
     entry(False, False)[:2] + [reply('', SILENT)] * 3 + entry(False, False)[2:] + leave())
seed('silent_clock', ['Esc'], entry(False, False)[:9] + [reply('', SILENT)] * 3)
seed('damaged_lines', ['', 'Esc'],
     entry(False, False)[:9] + [reply('F "SUN","05/19/96","09:15:00 AM"0000\r', RAW),
                                reply('F "SUN"T\r', RAW), clock(False, False, 'F')]
     + [setting('C', '?', 'RS-232')] + [reply('', NO_SEND), m12] + [m12]
     + [reply('SL0 "ENGLSH', FRAMING)] + leave())


def regression(name, keys, replies):
    write('settings_regressions', name, keys, replies)


# Kept from the fuzzing of this target: lines longer than the reply buffer, and lines
# too short to hold the fields the screen shows (with the time editor opened over them).
regression('overlong_replies', ['', 'Enter', '', 'Esc'], [reply('F' + 'X' * 122)] * 40)
regression('short_replies', ['T', 'H', 'Enter', 'Esc'], [reply('DM')] * 30)
