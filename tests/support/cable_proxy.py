#!/usr/bin/env python3
"""cable_proxy.py - a cable between the program and the simulated meter that changes
the meter's dump the way a real line does.

    cable_proxy.py METER_PTY [--line-end cr|lf|crcrlf] [--insert POS TEXT]...
                   [--drop POS]... [--change POS TEXT]...

It opens a pseudo-terminal of its own, prints the path of its slave side on its first
line (give it to the program as its port) and passes every byte between that and
METER_PTY (the simulator's pty). The speed the program sets on its side is set on the
meter's side too, so the simulator hears the program's speed through the cable.

Only the dump is changed: the bytes the meter sends after the program's "DMP", up to
the program's next byte. POS is a place in the dump as the meter sent it: LINE:COL
(LINE 0 the header, counted by the meter's LF; COL from 0) or a plain byte offset.
TEXT takes escapes (\\r, \\n, \\x00). --insert puts TEXT before the byte at POS,
--drop leaves the byte out, --change sends TEXT in its place, --line-end sends every
CR LF as CR alone, LF alone or CR CR LF. Runs until SIGTERM, SIGINT or SIGHUP.
"""
import argparse
import codecs
import os
import select
import signal
import sys
import termios
import tty


def text_arg(t):
    return codecs.decode(t, "unicode_escape").encode("latin-1")


def pos_arg(p):
    if ":" in p:
        line, col = p.split(":", 1)
        return ("lc", int(line), int(col))
    return ("off", int(p))


class Dump:
    """The changes of one dump, applied byte by byte as the meter's bytes pass."""

    ENDS = {"cr": b"\r", "lf": b"\n", "crcrlf": b"\r\r\n"}

    def __init__(self, args):
        self.end = self.ENDS.get(args.line_end) if args.line_end else None
        self.inserts = [(pos_arg(p), text_arg(t)) for p, t in args.insert]
        self.drops = [pos_arg(p) for p in args.drop]
        self.changes = [(pos_arg(p), text_arg(t)) for p, t in args.change]
        self.active = False

    def start(self):
        self.active = True
        self.line = self.col = self.off = 0
        self.held_cr = False

    def _at(self, pos):
        if pos[0] == "lc":
            return pos[1] == self.line and pos[2] == self.col
        return pos[1] == self.off

    def _ends(self, b):
        """The line-end rewrite of one byte (after the other changes)."""
        if self.end is None:
            return b
        out = b""
        for c in b:
            if self.held_cr:
                self.held_cr = False
                if c == 0x0A:
                    out += self.end
                    continue
                out += b"\r"
            if c == 0x0D:
                self.held_cr = True
            else:
                out += bytes([c])
        return out

    def byte(self, c):
        if not self.active:
            return bytes([c])
        out = b""
        for pos, t in self.inserts:
            if self._at(pos):
                out += t
        b = bytes([c])
        if any(self._at(p) for p in self.drops):
            b = b""
        for pos, t in self.changes:
            if self._at(pos):
                b = t
        out += self._ends(b)
        self.off += 1
        if c == 0x0A:
            self.line += 1
            self.col = 0
        else:
            self.col += 1
        return out

    def stop(self):
        """The program spoke again: the dump is over (a held CR goes out)."""
        out = b"\r" if self.active and self.held_cr else b""
        self.active = False
        self.held_cr = False
        return out


def raw(fd):
    tty.setraw(fd)


def main():
    ap = argparse.ArgumentParser(description="a cable that changes the meter's dump")
    ap.add_argument("meter")
    ap.add_argument("--line-end", choices=["cr", "lf", "crcrlf"])
    ap.add_argument("--insert", nargs=2, action="append", default=[], metavar=("POS", "TEXT"))
    ap.add_argument("--drop", action="append", default=[], metavar="POS")
    ap.add_argument("--change", nargs=2, action="append", default=[], metavar=("POS", "TEXT"))
    args = ap.parse_args()
    dump = Dump(args)

    master, slave = os.openpty()
    raw(slave)
    meter = os.open(args.meter, os.O_RDWR | os.O_NOCTTY)
    raw(meter)
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, lambda *_: sys.exit(0))
    print(os.ttyname(slave), flush=True)

    speed = None
    last3 = b""
    while True:
        # The program's speed, as its side of our pty reports it, goes to the meter's.
        a = termios.tcgetattr(master)
        if (a[4], a[5]) != speed:
            speed = (a[4], a[5])
            m = termios.tcgetattr(meter)
            m[4], m[5] = a[4], a[5]
            termios.tcsetattr(meter, termios.TCSANOW, m)
        r, _, _ = select.select([master, meter], [], [], 0.01)
        if master in r:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            if data:
                held = dump.stop()
                if held:
                    os.write(master, held)
                os.write(meter, data)
                last3 = (last3 + data)[-3:]
                if last3 == b"DMP":
                    dump.start()
        if meter in r:
            data = os.read(meter, 4096)
            out = b"".join(dump.byte(c) for c in data)
            if out:
                os.write(master, out)


if __name__ == "__main__":
    main()
