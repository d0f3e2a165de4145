#!/usr/bin/env bash
# Runs each fuzz target for SECONDS over a scratch copy of its seed corpus.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# Builds what is stale first (fuzz/build.sh, into build-fuzz/ or $FUZZ_OUT).
# Seeds come from fuzz/seeds/TARGET/ when it exists; they are copied to a
# corpus under /tmp, so runs never write into the repository. Crash inputs are
# kept under /tmp and named in the output. Exits non-zero when any target
# crashed, leaked, hung or failed to build; exits 0 with a note when clang is
# not installed.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"
shift

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${FUZZ_OUT:-$root/build-fuzz}"

if ! command -v "${CXX_FUZZ:-clang++}" >/dev/null 2>&1; then
  echo "fuzz/run.sh: clang++ is not installed: nothing fuzzed"
  exit 0
fi

# shellcheck source=fuzz/targets.sh
. "$root/fuzz/targets.sh"
fuzz_targets "$root" "$@"

"$root/fuzz/build.sh" "$out" "${targets[@]}"

scratch="$(mktemp -d /tmp/vururedu-fuzz.XXXXXX)"
failed=()
for t in "${targets[@]}"; do
  corpus="$scratch/$t/corpus"
  artifacts="$scratch/$t/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$root/fuzz/seeds/$t" ]; then
    cp -R "$root/fuzz/seeds/$t/." "$corpus/"
  fi
  log="$scratch/$t/log"
  echo "fuzz/run.sh: $t for ${seconds}s"
  if (cd "$scratch/$t" &&
      "$out/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus") \
      >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$' || true)"
    echo "fuzz/run.sh: $t: ok (${runs:-?} runs)"
  else
    failed+=("$t")
    tail -n 40 "$log"
    echo "fuzz/run.sh: $t: FAILED; log $log, inputs in $artifacts/" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
rm -rf "$scratch"
