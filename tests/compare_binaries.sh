#!/usr/bin/env bash
# compare_binaries.sh: shows that two builds of the program behave alike. It
# builds the program at REF (default: the tag pre-stack) and the working
# tree's, runs both headless on the same fixtures, and compares, byte for
# byte, what each run left: exit status, standard output and error, the
# window log, the catalog, the temporary catalog and the settings file.
#
#   usage: tests/compare_binaries.sh [REF]   work files under $COMPARE_WORK
#          (default /tmp/vururedu-compare; give each concurrent run its own)
#          $COMPARE_NEW_ENV: VAR=VALUE words for the working tree's runs only
#          (W16_UNKNOWN_TYPES=1: every entry read as one of unknown kind)
#
# The fixtures: a generated bench tree (bench/walk_bench_tree.py) with ZIP
# and ARC archives, sound and faulty; two drives; archives left out by the
# settings; Cancel during the walk and in the pause after it; closing either
# dialog; minimise and restore; a temporary catalog that cannot be created;
# name lines that cannot be written (W16_FAIL_WRITES_AFTER); a second
# instance. Exit status 0 when every run matched.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:-pre-stack}"
work="${COMPARE_WORK:-/tmp/vururedu-compare}"
results="$work/results"
rm -rf "$results" "$work/fixture" "$work/run"
mkdir -p "$results"

build() {  # build SOURCE_DIR BUILD_DIR
  cmake -S "$1" -B "$2" -DVURUREDU_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
  cmake --build "$2" -j8 --target vururedu >/dev/null
}
# The old tree is kept between runs while REF names the same commit.
commit="$(git -C "$top" rev-parse "$ref^{commit}")"
if [ "$(cat "$work/old/.commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$work/old" "$work/old-build"
  git -C "$top" archive --format=tar --prefix=old/ "$commit" | tar -x -C "$work"
  echo "$commit" > "$work/old/.commit"
fi
build "$work/old" "$work/old-build"
build "$top" "$work/new-build"
declare -A binary=([old]="$work/old-build/vururedu"
                   [new]="$work/new-build/vururedu")

# The fixture template: C: a bench tree plus archives, D: a second drive,
# E: the catalog's directory.
fixture="$work/fixture"
python3 "$top/bench/walk_bench_tree.py" "$fixture/c" --files 3000 --dirs 200
mkdir -p "$fixture/d/SUB" "$fixture/e" "$fixture/home"
cp "$top"/catalog/testdata/*.zip "$top"/catalog/testdata/*.arc "$fixture/c/"
python3 - "$fixture" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(os.path.join(root, "d", "SUB", "MANY.ZIP"), "w") as z:
    for i in range(700):
        z.writestr("dir%d/member_%04d.txt" % (i % 7, i), "x")
open(os.path.join(root, "c", "BROKEN.ZIP"), "wb").write(b"PK\x03\x04" + b"x" * 500)
open(os.path.join(root, "c", "CUT.ARC"), "wb").write(b"\x1a\x02NAME.TXT" + b"\0" * 10)
open(os.path.join(root, "d", "EMPTY.ARC"), "wb").write(b"")
for i in range(50):
    open(os.path.join(root, "d", "F%03d.TXT" % i), "w").write("f")
PY
printf 'previous\r\n' > "$fixture/e/NEBRO.DAT"

settings_cde='[DavuzOzo]\r\nNebrodir=E:\\\r\n[VuRurEdu]\r\nXwsearch=C,D\r\ndozips=YES\r\ndoarcs=YES\r\n'
settings_zip_only='[DavuzOzo]\r\nNebrodir=E:\\\r\n[VuRurEdu]\r\nXwsearch=C,D\r\ndozips=YES\r\ndoarcs=NO\r\n'
settings_nowhere='[DavuzOzo]\r\nNebrodir=E:\\MISSING\r\n[VuRurEdu]\r\nXwsearch=C\r\n'

run_dir="$work/run"
# run_case WHICH NAME SETTINGS SCRIPT [VAR=VALUE...]: one run on a fresh copy
# of the fixture; its results go to $results/WHICH/NAME.
run_case() {
  local which="$1" name="$2" settings="$3" script="$4"
  shift 4
  rm -rf "$run_dir"
  cp -a "$fixture" "$run_dir"
  [ -n "$settings" ] && printf "$settings" > "$run_dir/home/DAVUZOZO.INI"
  printf "$script" > "$run_dir/script"
  local out="$results/$which/$name"
  mkdir -p "$out"
  local status=0 extra=()
  if [ "$which" = new ]; then read -ra extra <<<"${COMPARE_NEW_ENV:-}"; fi
  (cd "$run_dir" && env -u W16_FAIL_WRITES_AFTER "${extra[@]}" "$@" \
     W16_HOME="$run_dir/home" \
     "${binary[$which]}" --display headless --windows-dir "$run_dir/home" \
     --input "$run_dir/script" --log "$run_dir/log" \
     --drive C="$run_dir/c" --drive D="$run_dir/d" --drive E="$run_dir/e" \
     >"$out/stdout" 2>"$out/stderr") || status=$?
  echo "$status" > "$out/status"
  cp "$run_dir/log" "$out/log" 2>/dev/null || : > "$out/log"
  for f in e/NEBRO.DAT e/XWTEMP.TMP home/DAVUZOZO.INI; do
    if [ -e "$run_dir/$f" ]; then cp "$run_dir/$f" "$out/$(basename "$f")"; fi
  done
}

# second_instance WHICH: a second instance starts while another process
# holds the instance lock, and is refused. flock(1) holds it: a headless
# first instance waits for no clock, so a scripted wait would not keep it up.
second_instance() {
  local which="$1"
  rm -rf "$run_dir"
  cp -a "$fixture" "$run_dir"
  printf "$settings_cde" > "$run_dir/home/DAVUZOZO.INI"
  local out="$results/$which/second-instance"
  mkdir -p "$out"
  local status=0
  local extra=()
  if [ "$which" = new ]; then read -ra extra <<<"${COMPARE_NEW_ENV:-}"; fi
  install -m 0600 /dev/null "$run_dir/home/VURUREDU.LCK"
  flock --exclusive --close "$run_dir/home/VURUREDU.LCK" \
    env "${extra[@]}" W16_HOME="$run_dir/home" "${binary[$which]}" \
    --display headless \
    --windows-dir "$run_dir/home" --input <(printf 'click 1\n') \
    --log "$run_dir/log" --drive C="$run_dir/c" --drive E="$run_dir/e" \
    >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" > "$out/status"
  cp "$run_dir/log" "$out/log"
  cp "$run_dir/e/NEBRO.DAT" "$out/NEBRO.DAT"
}

cases=(
  "completed|$settings_cde|click 1\n"
  "zips-only|$settings_zip_only|click 1\n"
  "no-settings-file||click 1\n"
  "archives-unticked|$settings_cde|click 126\nclick 127\nclick 1\n"
  "cancel-during-walk|$settings_cde|click 1\nclick 220\n"
  "cancel-on-drive-dialog|$settings_cde|click 1\nclick 2\n"
  "cancel-in-pause|$settings_cde|click 1\nwait 400\nclick 220\n"
  "close-progress|$settings_cde|click 1\nclose NBROBUILD\n"
  "close-drive-dialog|$settings_cde|close DIALOGDRIVES\n"
  "minimise-restore|$settings_cde|click 1\nminimize DIALOGDRIVES\nwait 10\nrestore DIALOGDRIVES\n"
  "temp-catalog-fails|$settings_nowhere|click 1\nclick 1\n"
  "save-unticked|$settings_cde|click 128\nclick 104\nclick 1\n"
)
for which in old new; do
  for c in "${cases[@]}"; do
    IFS='|' read -r name settings script <<<"$c"
    run_case "$which" "$name" "$settings" "$script"
  done
  run_case "$which" write-fails-at-once "$settings_cde" 'click 1\n' \
    W16_FAIL_WRITES_AFTER=0
  run_case "$which" write-fails-later "$settings_cde" 'click 1\n' \
    W16_FAIL_WRITES_AFTER=20000
  second_instance "$which"
done

failed=0
for dir in "$results"/old/*/; do
  name="$(basename "$dir")"
  if diff -r "$results/old/$name" "$results/new/$name" >"$results/$name.diff"; then
    printf 'same       %-24s status %s, %s catalog lines, %s log lines\n' \
      "$name" "$(cat "$dir/status")" \
      "$( (cat "$dir/NEBRO.DAT" 2>/dev/null || :) | wc -l)" \
      "$(wc -l < "$dir/log")"
  else
    printf 'DIFFERENT  %-24s see %s\n' "$name" "$results/$name.diff"
    failed=1
  fi
done
exit "$failed"
