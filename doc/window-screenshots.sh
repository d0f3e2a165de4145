#!/usr/bin/env bash
# Draws the README's pictures of the window display with the program's own
# W16_SCREENSHOT hook: the drive dialog, and a run in progress over a tree of
# some thousands of files. Needs xvfb-run and a build with the window display.
#
# Usage: doc/window-screenshots.sh [BUILD_DIR]   (default: _build)
# Writes doc/window-drives.png and doc/window-run.png.
set -euo pipefail

cd "$(dirname "$0")/.."
program=$(realpath "${1:-_build}")/vururedu
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/vururedu-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/d" "$work/home" "$work/shots"
python3 - "$work/c" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
for d in range(200):
    sub = os.path.join(root, "APPS", "APP%02d" % d, "BIN")
    os.makedirs(sub)
    for f in range(300):
        open(os.path.join(sub, "FILE%03d.DAT" % f), "w").write("x")
    with zipfile.ZipFile(os.path.join(sub, "..", "SETUP%02d.ZIP" % d), "w") as z:
        for m in range(20):
            z.writestr("DISK1/PART%02d.EXE" % m, "MZ")
PY
printf '[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\nDozips=YES\r\nDoarcs=NO\r\n' \
  >"$work/home/DAVUZOZO.INI"
printf 'wait 300\nclick 1\n' >"$work/script"
W16_HOME="$work/home" W16_SCREENSHOT="$work/shots/frame-%04d.png" \
  SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  "$program" --display window --drive "C=$work/c" --drive "D=$work/d" \
  --windows-dir "$work/home" --input "$work/script" </dev/null

frames=("$work"/shots/frame-*.png)
count=${#frames[@]}
[ "$count" -ge 6 ] || { echo "only $count frames: the run was too short" >&2; exit 1; }
# Frame 2 is the drive dialog waiting with its 3-D look drawn; the frames of
# the walk come after it (the first of them may show the progress dialog
# before its first count), the pause and the finish notice last.
cp "${frames[1]}" doc/window-drives.png
cp "${frames[3]}" doc/window-run.png
echo "doc/window-drives.png and doc/window-run.png from $count frames"
