#!/usr/bin/env bash
# Fuzzes each target for SECONDS over a scratch copy of its seeds and saved
# inputs.
#
#   fuzz/run.sh SECONDS [TARGET...]      e.g. fuzz/run.sh 60 zip arc
#
# Configures and builds the fuzz targets first (CMake with clang and
# -DVURUREDU_FUZZ=ON, into build-fuzz/ or $FUZZ_BUILD). Seeds come from
# fuzz/seeds/TARGET/ and fuzz/saved/TARGET/; they are copied to a corpus under
# /tmp, so runs never write into the repository. A failing input is kept
# under /tmp and named in the output: copy it to fuzz/saved/TARGET/ once the
# fault is mended. Exits non-zero when any target crashed, leaked, hung, ran
# out of memory or failed to build; exits 0 with a note when clang is not
# installed.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"
shift

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${FUZZ_BUILD:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz/run.sh: clang++ is not installed: nothing fuzzed"
  exit 0
fi

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do
    t="$(basename "$t" .cpp)"
    [[ "$t" == fuzz_* ]] || t="fuzz_$t"
    targets+=("$t")
  done
else
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DVURUREDU_FUZZ=ON \
  -DVURUREDU_TESTS=OFF >/dev/null
out="$(cd "$out" && pwd)"  # the targets run from their scratch directories
cmake --build "$out" --target "${targets[@]}" -j"${FUZZ_JOBS:-8}" >/dev/null

# shellcheck source=fuzz/limits.sh
. "$root/fuzz/limits.sh"
scratch="$(mktemp -d /tmp/vururedu-fuzz.XXXXXX)"
failed=()
for t in "${targets[@]}"; do
  corpus="$scratch/$t/corpus"
  artifacts="$scratch/$t/artifacts"
  mkdir -p "$corpus" "$artifacts"
  for d in seeds saved; do
    if [ -d "$root/fuzz/$d/$t" ]; then cp -R "$root/fuzz/$d/$t/." "$corpus/"; fi
  done
  log="$scratch/$t/log"
  echo "fuzz/run.sh: $t for ${seconds}s"
  if (cd "$scratch/$t" &&
      "$out/fuzz/$t" -max_total_time="$seconds" "${fuzz_limits[@]}" \
        -max_len=20000 -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus") >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$' || true)"
    cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)"
    echo "fuzz/run.sh: $t: ok (${runs:-?} runs, ${cov:-no coverage line})"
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
