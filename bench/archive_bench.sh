#!/bin/sh
# archive_bench.sh: the ZIP listing benchmark in one go. Generates 1,000
# archives of 50 members each with Python's zipfile (kept between runs), then
# runs the program's reader and Python's zipfile over them in one Google
# Benchmark run.
#   usage: bench/archive_bench.sh BUILD_DIR   (configured with -DVURUREDU_BENCH=ON)
set -eu
build=${1:?usage: archive_bench.sh BUILD_DIR}
dir=/tmp/vururedu-zips-1000x50
if [ ! -f "$dir/A0999.ZIP" ]; then
  mkdir -p "$dir"
  python3 - "$dir" <<'PY'
import random, sys, zipfile
random.seed(7)
words = ["src", "lib", "docs", "include", "tests", "assets", "build", "tools"]
for a in range(1000):
    with zipfile.ZipFile(f"{sys.argv[1]}/A{a:04d}.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
        for m in range(50):
            path = "/".join(random.choice(words) for _ in range(random.randint(0, 3)))
            name = f"{path}/file_{m:02d}.{random.choice(['c', 'h', 'txt', 'md'])}".lstrip("/")
            z.writestr(name, "x" * random.randint(0, 200))
PY
fi
"$build/bench/archive_bench" "$dir" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
