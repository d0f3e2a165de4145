# targets.sh: sourced by build.sh and run.sh. fuzz_targets ROOT [NAME...]
# fills the array `targets` with the targets named (with or without the
# fuzz_ prefix or .cpp), or with every fuzz/fuzz_*.cpp when none is named.
fuzz_targets() {
  local root="$1" t f
  shift
  targets=()
  if [ $# -gt 0 ]; then
    for t in "$@"; do
      t="$(basename "$t" .cpp)"
      [[ "$t" == fuzz_* ]] || t="fuzz_$t"
      targets+=("$t")
    done
  else
    for f in "$root"/fuzz/fuzz_*.cpp; do
      [ -e "$f" ] && targets+=("$(basename "$f" .cpp)")
    done
  fi
  return 0
}
