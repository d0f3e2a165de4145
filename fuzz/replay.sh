#!/usr/bin/env bash
# Runs a fuzz target once over every file of the directories named (its seeds
# and the saved inputs that once failed), under the fuzzing limits; fails when
# any input crashes, breaks an invariant, leaks, runs out of time or memory.
#
#   fuzz/replay.sh TARGET_BINARY DIR...
set -euo pipefail

binary="$1"
shift
# shellcheck source=fuzz/limits.sh
. "$(dirname "$0")/limits.sh"

inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do inputs+=("$f"); done \
    < <(find "$dir" -type f ! -name 'README*' -print0 | sort -z)
done
if [ ${#inputs[@]} -eq 0 ]; then
  echo "replay.sh: no inputs for $binary" >&2
  exit 1
fi
"$binary" "${fuzz_limits[@]}" "${inputs[@]}"
