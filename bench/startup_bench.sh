#!/usr/bin/env bash
# What a run pays before it does anything: `--version`, and a headless run
# whose script cancels the drive dialog at once (`click 2`: settings read,
# instance lock, dialog made and ended, nothing walked), of two builds side
# by side in one hyperfine run; their peak RSS (median of 20 runs of
# /usr/bin/time); the shared objects each maps; and the window display's
# start and end (`close DIALOGDRIVES`) on a private Xvfb screen, where both
# builds have it.
#
# Usage: bench/startup_bench.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
# Needs hyperfine; Xvfb for the window figures.
set -euo pipefail
before=$(realpath "$1")/vururedu
after=$(realpath "$2")/vururedu
work=$(mktemp -d /tmp/vururedu-startup-bench.XXXXXX)
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb"; rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/before" "$work/after"
printf 'click 2\n' >"$work/cancel"
printf 'close DIALOGDRIVES\n' >"$work/close"
# A run of build NAME (before or after), in a platform directory of its own.
run() {
  local name=$1
  shift
  local program=$before
  [ "$name" = after ] && program=$after
  echo "env W16_HOME=$work/$name $program --drive C=$work/c --windows-dir $work/$name $*"
}

hyperfine -N --warmup 10 --runs 200 \
  -n "before: --version" "$before --version" \
  -n "after: --version" "$after --version" \
  -n "before: headless, cancelled" "$(run before --display headless --input "$work/cancel")" \
  -n "after: headless, cancelled" "$(run after --display headless --input "$work/cancel")"

peak_rss() {  # median peak RSS in KiB of 20 runs of the command
  for _ in $(seq 20); do
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 10p
}
shared_objects() {  # how many shared objects the command maps (ld.so's list)
  LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init:'
}
for name in before after; do
  program=$before
  [ "$name" = after ] && program=$after
  # shellcheck disable=SC2046
  echo "$name: --version peak RSS $(peak_rss "$program" --version) KiB," \
    "headless cancelled $(peak_rss $(run "$name" --display headless --input "$work/cancel")) KiB;" \
    "shared objects: --version $(shared_objects "$program" --version)," \
    "headless $(shared_objects $(run "$name" --display headless --input "$work/cancel"))"
done

if command -v Xvfb >/dev/null 2>&1 &&
   "$before" --help | grep -q window && "$after" --help | grep -q window; then
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=:$(cat "$work/display")
  hyperfine -N --warmup 2 --runs 20 \
    -n "before: window, start and end" "env DISPLAY=$display $(run before --display window --input "$work/close")" \
    -n "after: window, start and end" "env DISPLAY=$display $(run after --display window --input "$work/close")"
fi
