#!/usr/bin/env python3
"""Replays what a program wrote to its terminal, frame by frame.

Usage: terminal_frames.py LOG COLUMNS ROWS

LOG is the raw output (as tmux pipe-pane records it). A frame is what
stands between the marks of synchronised output (ESC [ ? 2026 h and
ESC [ ? 2026 l). The whole output is fed to a terminal emulator (pyte);
after each frame's end the screen is printed as

    frame N
    ROWS lines of text
    ROWS lines of backgrounds, one character a cell (see BACKGROUNDS)

and at the end "before B": the bytes written before the first frame, and
"outside B": the bytes written between the first frame's start and the
last frame's end that belong to no frame.
"""
import sys

import pyte

# pyte takes the bright colours (90-97, 100-107) for bold base colours; the
# screens compared here tell them apart.
_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
for _i, _name in enumerate(_NAMES):
    pyte.graphics.FG_AIXTERM[90 + _i] = "bright" + _name
    pyte.graphics.BG_AIXTERM[100 + _i] = "bright" + _name

BEGIN = b"\x1b[?2026h"
END = b"\x1b[?2026l"

# pyte's names of the 16 colours; "." for the terminal's own, "?" others.
BACKGROUNDS = {"default": "."}
for i, name in enumerate(_NAMES):
    BACKGROUNDS[name] = "%x" % i
    BACKGROUNDS["bright" + name] = "%x" % (i + 8)
# pyte writes some as RGB: the xterm palette of the same 16.
for i, rgb in enumerate(["000000", "cd0000", "00cd00", "cdcd00", "0000ee",
                         "cd00cd", "00cdcd", "e5e5e5", "7f7f7f", "ff0000",
                         "00ff00", "ffff00", "5c5cff", "ff00ff", "00ffff",
                         "ffffff"]):
    BACKGROUNDS.setdefault(rgb, "%x" % i)


def main():
    log, columns, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(log, "rb").read()
    screen = pyte.Screen(columns, rows)
    stream = pyte.ByteStream(screen)
    out = sys.stdout
    at, number, outside, started = 0, 0, 0, False
    first = data.find(BEGIN)
    before = first if first >= 0 else len(data)
    while True:
        begin = data.find(BEGIN, at)
        if begin < 0:
            break
        if started:
            outside += begin - at
        stream.feed(data[at:begin])
        end = data.find(END, begin)
        if end < 0:
            break
        stream.feed(data[begin:end])
        started = True
        at = end + len(END)
        number += 1
        out.write("frame %d\n" % number)
        for y in range(rows):
            line = screen.buffer[y]
            out.write("".join(line[x].data or " " for x in range(columns)))
            out.write("\n")
        for y in range(rows):
            line = screen.buffer[y]
            out.write("".join(BACKGROUNDS.get(line[x].bg, "?")
                              for x in range(columns)))
            out.write("\n")
    out.write("before %d\n" % before)
    out.write("outside %d\n" % outside)


if __name__ == "__main__":
    main()
