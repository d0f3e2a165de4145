#!/usr/bin/env bash
# The profile services on an absurd settings file: 10 MB of blank lines
# (5,000,000 CR LF lines) between the program's two sections. The program
# starts, reads its settings, and is cancelled; /usr/bin/time gives its
# time and its peak memory.
# Usage: bench/profile_bench.sh [BINARY]   (default: build/vururedu)
set -euo pipefail
bin=${1:-build/vururedu}
work=$(mktemp -d /tmp/profile-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tree" "$work/catalog"
python3 - "$work/home/DAVUZOZO.INI" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"[DavuzOzo]\r\nNebrodir=D:\\\r\n" +
    b"\r\n" * 5_000_000 + b"[VuRurEdu]\r\nXwsearch=C\r\ndozips=YES\r\n")
PY
printf 'click 2\n' >"$work/script"
/usr/bin/time -f "%e s, %M KiB peak" env W16_HOME="$work/home" "$bin" \
  --display headless --input "$work/script" \
  --drive C="$work/tree" --drive D="$work/catalog"
