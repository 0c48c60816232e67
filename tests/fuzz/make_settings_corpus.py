#!/usr/bin/env python3
"""Writes the seed inputs of the settings-reply fuzz target (fuzz_settings_replies.cpp)
into settings_corpus/: a meter in each display format answering the entry, the menu's
clock reading and the language, with menu walks through the editors."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def reply(line, fail=False):
    b = line.encode('latin-1')
    return bytes([1 if fail else 0, len(b)]) + b


def meter(day_first, hour24, lang='EN'):
    date = '19.05.96' if day_first else ' 5/19/96'
    time = ' 9:15:00   ' if hour24 else '09:15:00 AM'
    clock = 'DMFSUN   %s   %s' % (date, time)
    return [reply('DMSL?' + lang), reply('DMSL0'), reply('DMSS?    5'),
            reply('DMSU?MG/DL '), reply('DMSB? BEEP '), reply('DMSP?DEC PT'),
            reply('DMSD? ' + ('D.M.Y' if day_first else 'M.D.Y')),
            reply('DMST?' + ('24:00 ' if hour24 else 'AM/PM ')),
            reply('DMSR?  9600'), reply(clock), reply('DMSC?RS-232'),
            reply(clock), reply('DMSL0'), reply(clock), reply(clock), reply('DMSL0')]


def seed(name, choices, replies):
    data = bytes([len(choices)]) + bytes(choices) + b''.join(replies)
    with open(os.path.join(HERE, 'settings_corpus', name), 'wb') as f:
        f.write(data)


# Settings menu items in their order: S L U B P A I R D T M, 11 = Escape.
seed('escape_at_once', [], meter(False, False))
seed('day_first_24h', [], meter(True, True, 'DE'))
seed('time_editor_hour', [9, 0, 5, 11], meter(False, False))
seed('date_editor_day', [8, 1, 20, 11], meter(True, False))
seed('units_then_format', [2, 1, 5, 1, 11], meter(False, True))
seed('strip_code', [0, 12, 11], meter(False, False))
seed('silent_clock', [], meter(False, False)[:9] + [reply('', fail=True)])
