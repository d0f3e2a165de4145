#!/usr/bin/env bash
# Builds the libFuzzer targets: every fuzz/fuzz_*.cpp, or the targets named.
#
#   fuzz/build.sh [OUTDIR [TARGET...]]
#
# OUTDIR defaults to build-fuzz/ at the repository root. A target's first line
# lists the sources it links, relative to the repository root:
#   // sources: platform/kernel/profile.cpp platform/kernel/profile_file.cpp
# A target is rebuilt only when it, one of its sources or any header of the
# tree is newer than its binary.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-fuzz}"
[ $# -gt 0 ] && shift
mkdir -p "$out"
out="$(cd "$out" && pwd)"

cxx="${CXX_FUZZ:-clang++}"
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz/build.sh: $cxx not found" >&2
  exit 1
fi
# -fno-sanitize-recover makes undefined behaviour abort, so that the fuzzer
# reports it as a crash instead of printing and going on.
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -I"$root")

# shellcheck source=fuzz/targets.sh
. "$root/fuzz/targets.sh"
fuzz_targets "$root" "$@"
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz/build.sh: no fuzz targets" >&2
  exit 1
fi

# The newest header of the tree, outside the build trees.
newest_header="$(find "$root" \( -path "$root/build-*" -o -path "$root/.git" \) \
    -prune -o -name '*.h' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)"

for t in "${targets[@]}"; do
  src="$root/fuzz/$t.cpp"
  if [ ! -f "$src" ]; then
    echo "fuzz/build.sh: no such target: $src" >&2
    exit 1
  fi
  first="$(head -n1 "$src")"
  if [[ "$first" != "// sources:"* ]]; then
    echo "fuzz/build.sh: $src: first line must be '// sources: ...'" >&2
    exit 1
  fi
  sources=()
  for s in ${first#// sources:}; do
    if [ ! -f "$root/$s" ]; then
      echo "fuzz/build.sh: $t: no such source: $s" >&2
      exit 1
    fi
    sources+=("$root/$s")
  done
  bin="$out/$t"
  stale=0
  if [ ! -x "$bin" ]; then
    stale=1
  else
    for dep in "$src" "${sources[@]}" "$newest_header"; do
      if [ "$dep" -nt "$bin" ]; then stale=1; break; fi
    done
  fi
  if [ $stale -eq 1 ]; then
    echo "fuzz/build.sh: building $t"
    "$cxx" "${flags[@]}" "$src" "${sources[@]}" -o "$bin.tmp"
    mv -f "$bin.tmp" "$bin"
  fi
done
