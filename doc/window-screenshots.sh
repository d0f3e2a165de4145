#!/usr/bin/env bash
# Draws the README's pictures of the window display with the program's own
# W16_SCREENSHOT hook: the drive dialog, and a run in progress over a tree of
# more than a million files, so that its count has seven digits. Needs
# xvfb-run, a build with the window display and some 1.3 million free inodes
# under /tmp (the tree is removed at the end).
#
# Usage: doc/window-screenshots.sh [BUILD_DIR]   (default: _build)
# Writes doc/window-drives.png, doc/window-run.png and doc/window-finish.png.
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
# 250 directories of 5,000 files and an archive each: 1,250,250 files.
for d in range(250):
    sub = os.path.join(root, "APPS", "APP%03d" % d, "BIN")
    os.makedirs(sub)
    for f in range(5000):
        os.close(os.open(os.path.join(sub, "F%04d.DAT" % f),
                         os.O_CREAT | os.O_WRONLY, 0o644))
    with zipfile.ZipFile(os.path.join(sub, "..", "SETUP%03d.ZIP" % d), "w") as z:
        for m in range(20):
            z.writestr("DISK1/PART%02d.EXE" % m, "MZ")
PY
printf '[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\nDozips=YES\r\nDoarcs=NO\r\n' \
  >"$work/home/DAVUZOZO.INI"
printf 'wait 300\nclick 1\n' >"$work/script"
W16_HOME="$work/home" W16_SCREENSHOT="$work/shots/frame-%05d.png" \
  SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  "$program" --display window --drive "C=$work/c" --drive "D=$work/d" \
  --windows-dir "$work/home" --input "$work/script" </dev/null

frames=("$work"/shots/frame-*.png)
count=${#frames[@]}
[ "$count" -ge 12 ] || { echo "only $count frames: the run was too short" >&2; exit 1; }
# The first frame is the bare desktop (a dialog is shown once it is wholly
# painted), the second the drive dialog waiting with its 3-D look drawn; the
# frames of the walk come after it, then the pause and the finish notice.
# Nine tenths into the walk the count is past a million.
cp "${frames[1]}" doc/window-drives.png
cp "${frames[$(( 2 + (count - 4) * 9 / 10 ))]}" doc/window-run.png
cp "${frames[$(( count - 1 ))]}" doc/window-finish.png
echo "doc/window-drives.png, window-run.png and window-finish.png from $count frames"
