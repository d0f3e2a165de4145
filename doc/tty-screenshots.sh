#!/usr/bin/env bash
# Draws the README's pictures of the terminal display from the program as it
# draws: it runs in a tmux pane (TERM=tmux-256color, a UTF-8 locale), and
# the pane is captured with its colours (capture-pane -e). In 80 x 25 cells
# at three moments: the drive dialog waiting, the walk in progress and the
# finish notice, whose count has seven digits (the tree holds a ZIP archive
# of a million members); then the drive dialog in 160 x 48 cells, without
# colours (NO_COLOR) and on the Linux console's eight colours (TERM=linux).
# Each capture becomes an SVG picture of the cells, and the first three a
# text picture of the dialog alone, as the README shows them.
#
# Usage: doc/tty-screenshots.sh [BUILD_DIR]   (default: build)
# Writes doc/tty-drives.svg, doc/tty-run.svg, doc/tty-finished.svg,
# doc/tty-drives-160x48.svg, doc/tty-drives-no-color.svg,
# doc/tty-drives-linux.svg, and the text pictures to standard output.
set -euo pipefail

cd "$(dirname "$0")/.."
program=$(realpath "${1:-build}")/vururedu
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/vururedu-tty-shots.XXXXXX)
tmux_=(tmux -f /dev/null -S "$work/tmux.sock")
end_panes() {
  for socket in "$work"/tmux-*.sock; do
    [ -e "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null || true
  done
}
trap 'end_panes; rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/d" "$work/home"
python3 - "$work/c" <<'PY'
import os, struct, sys
root = sys.argv[1]
for d in range(300):
    sub = os.path.join(root, "APPS", "APP%03d" % d, "BIN")
    os.makedirs(sub)
    for f in range(200):
        open(os.path.join(sub, "FILE%03d.DAT" % f), "w").close()
# A stored ZIP64 archive of a million empty members, written directly.
members = 1_000_000
out = open(os.path.join(root, "APPS", "PARTS.ZIP"), "wb")
offsets, position, chunk = [], 0, bytearray()
for i in range(members):
    name = b"P%07d.TXT" % i
    offsets.append(position)
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0, 0, 0, 0,
                         len(name), 0) + name
    chunk += header
    position += len(header)
start = position
for i in range(members):
    name = b"P%07d.TXT" % i
    header = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0,
                         0, 0, 0, len(name), 0, 0, 0, 0, 0,
                         offsets[i]) + name
    chunk += header
    position += len(header)
size = position - start
chunk += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, members,
                     members, size, start)
chunk += struct.pack("<IIQI", 0x07064B50, 0, position, 1)
chunk += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF,
                     0xFFFFFFFF, 0xFFFFFFFF, 0)
out.write(chunk)
out.close()
PY
printf '[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\nDozips=YES\r\nDoarcs=NO\r\n' \
  >"$work/home/DAVUZOZO.INI"

# start SIZE ENV...: the program in a pane of its own, on a tmux server of
# its own.
shot=0
start() {
  local columns=${1%x*} lines=${1#*x}
  shift
  end_panes
  shot=$((shot + 1))
  tmux_=(tmux -f /dev/null -S "$work/tmux-$shot.sock")
  "${tmux_[@]}" new-session -d -x "$columns" -y "$lines" \
    "cd '$work' && env LANG=C.UTF-8 W16_HOME='$work/home' $* '$program' \
     --display tty --drive 'C=$work/c' --drive 'D=$work/d' \
     --windows-dir '$work/home'; sleep 60"
}

shots() {
python3 - "$@" "${tmux_[@]}" <<'PY'
import html, re, subprocess, sys, time

what, columns, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tmux = sys.argv[4:]


def capture(colours=False):
    args = ["capture-pane", "-p", "-t", "0"] + (["-e", "-N"] if colours else [])
    return subprocess.run(tmux + args, capture_output=True, text=True).stdout


def wait_for(pattern):
    for _ in range(6000):
        if re.search(pattern, capture()):
            return
        time.sleep(0.01)
    sys.exit("tty-screenshots: no %r on the screen" % pattern)


# The xterm palette, as tmux shows the 16 colours, and xterm's 256: a
# 6 x 6 x 6 cube and 24 greys.
PALETTE = ["#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd",
           "#00cdcd", "#e5e5e5", "#7f7f7f", "#ff0000", "#00ff00", "#ffff00",
           "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"]
LEVELS = [0, 95, 135, 175, 215, 255]
PALETTE += ["#%02x%02x%02x" % (LEVELS[i // 36], LEVELS[i // 6 % 6],
                               LEVELS[i % 6]) for i in range(216)]
PALETTE += ["#%02x%02x%02x" % ((8 + 10 * i,) * 3) for i in range(24)]
FG, BG = "#e5e5e5", "#000000"  # the terminal's own colours


def cells(screen):
    """Rows of (glyph, fg, bg, bold) from a capture with SGR sequences."""
    rows, row = [], []
    fg = bg = None
    bold = reverse = False
    i = 0
    while i < len(screen):
        c = screen[i]
        if c == "\n":
            rows.append(row)
            row = []
            i += 1
            continue
        if c == "\x1b":
            m = re.match(r"\x1b\[([0-9;]*)m", screen[i:])
            if m:
                params = [int(p or 0) for p in (m.group(1) or "0").split(";")]
                k = 0
                while k < len(params):
                    n = params[k]
                    k += 1
                    if n in (38, 48) and k + 1 < len(params) and \
                            params[k] == 5:
                        if n == 38:
                            fg = params[k + 1]
                        else:
                            bg = params[k + 1]
                        k += 2
                        continue
                    if n == 0:
                        fg = bg = None
                        bold = reverse = False
                    elif n == 1:
                        bold = True
                    elif n == 7:
                        reverse = True
                    elif 30 <= n <= 37:
                        fg = n - 30
                    elif 90 <= n <= 97:
                        fg = n - 90 + 8
                    elif n == 39:
                        fg = None
                    elif 40 <= n <= 47:
                        bg = n - 40
                    elif 100 <= n <= 107:
                        bg = n - 100 + 8
                    elif n == 49:
                        bg = None
                i += m.end()
                continue
            i += 1
            continue
        f = PALETTE[fg] if fg is not None else FG
        b = PALETTE[bg] if bg is not None else BG
        if reverse:
            f, b = b, f
        row.append((c, f, b, bold))
        i += 1
    if row:
        rows.append(row)
    return rows


def svg(screen, path):
    w, h = 9, 18  # a cell, in pixels
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="DejaVu Sans Mono, monospace" font-size="15">'
           % (columns * w, lines * h),
           '<rect width="100%%" height="100%%" fill="%s"/>' % BG]
    for y, row in enumerate(cells(screen)[:lines]):
        row = row[:columns]
        x = 0
        while x < len(row):  # a run of one background, one rectangle
            end = x
            while end < len(row) and row[end][2] == row[x][2]:
                end += 1
            if row[x][2] != BG:
                out.append('<rect x="%d" y="%d" width="%d" height="%d" '
                           'fill="%s"/>' % (x * w, y * h, (end - x) * w, h,
                                            row[x][2]))
            x = end
        for x, (glyph, fg, bg, bold) in enumerate(row[:columns]):
            if glyph != " ":
                out.append('<text x="%d" y="%d" fill="%s"%s>%s</text>'
                           % (x * w, y * h + 14, fg,
                              ' font-weight="bold"' if bold else "",
                              html.escape(glyph)))
    out.append("</svg>")
    open(path, "w").write("\n".join(out) + "\n")


def dialog(screen, nth):
    """The text of the nth window box of a plain capture."""
    rows = screen.split("\n")
    corners = [(x, y) for y, r in enumerate(rows) for x, c in enumerate(r)
               if c == "╔"]
    x, y = corners[nth]
    right = x + 1
    while rows[y][right] == "═":
        right += 1
    bottom = y + 1
    while rows[bottom][x] != "╚":
        bottom += 1
    return "\n".join(rows[k][x:right + 1] for k in range(y, bottom + 1))


wait_for("RiVizer for Windows")
if what != "run":
    svg(capture(True), "doc/tty-drives-%s.svg" % what)
    sys.exit(0)
svg(capture(True), "doc/tty-drives.svg")
print(dialog(capture(), 0) + "\n")
subprocess.run(tmux + ["send-keys", "-t", "0", "Enter"])
wait_for(r"Total Files\W+\d{5,}\W+Drive\W+C")
svg(capture(True), "doc/tty-run.svg")
print(dialog(capture(), 1) + "\n")
wait_for(r"finished - \d{7,} files")
svg(capture(True), "doc/tty-finished.svg")
print(dialog(capture(), 1))
PY
}

start 80x25
shots run 80 25
start 160x48
shots 160x48 160 48
start 80x25 NO_COLOR=1
shots no-color 80 25
start 80x25 TERM=linux
shots linux 80 25
