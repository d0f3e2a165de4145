#!/usr/bin/env bash
# Makes the ZIP and ARC seeds of the shapes that real archives and forgers
# give the readers: ZIP64 by `zip -fz`, streamed by `zip -`, data in front
# (a stub prepended afterwards, a 4-byte container header), forged counts and
# sizes, and sparse files that claim gigabytes (see fuzz_archive_source.h for
# the sparse form: 0xFF, head length, gap in 4 KiB units, head, tail).
# Writes into fuzz/seeds/fuzz_zip/ and fuzz/seeds/fuzz_arc/; the two sparse ZIP
# inputs that broke the reader go to fuzz/saved/fuzz_zip/
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p tree/docs
echo "one" > tree/a.txt
echo "two" > tree/docs/b.txt
printf 'MZ' > tree/setup.exe
(cd tree && zip -q -fz ../zip64_fz.zip a.txt docs/b.txt setup.exe)
(cd tree && zip -q -r - . > ../streamed.zip)
(cd tree && zip -q ../plain.zip a.txt docs/b.txt)
printf '#!/bin/sh\n# a self-extracting stub\n%.0s' $(seq 20) > stub
cat stub plain.zip > stub_prepended.zip
{ printf 'JM\001\000'; cat zip64_fz.zip; } > header4_zip64.zip
cp zip64_fz.zip streamed.zip stub_prepended.zip header4_zip64.zip \
  "$here/seeds/fuzz_zip/"

python3 - "$here/seeds" plain.zip <<'PY'
import struct, sys
seeds, plain = sys.argv[1], open(sys.argv[2], "rb").read()

def end(count, size, offset):
    return struct.pack("<4sHHHHIIH", b"PK\5\6", 0, 0, count, count, size,
                       offset, 0)

def zip64(count, size, offset, at):
    record = struct.pack("<4sQHHIIQQQQ", b"PK\6\6", 44, 45, 45, 0, 0, count,
                         count, size, offset)
    return record + struct.pack("<4sIQI", b"PK\6\7", 0, at, 1)

def sparse(head, gap_units, tail):
    return b"\xff" + struct.pack("<II", len(head), gap_units) + head + tail

def write(name, data):
    open(f"{seeds}/{name}", "wb").write(data)

four_gib = 1 << 32
units = four_gib // 4096
# Counts and size forged over a sound directory.
eocd = plain.rfind(b"PK\5\6")
write("fuzz_zip/forged_counts.zip",
      plain[:eocd + 8] + b"\xff" * 8 + plain[eocd + 16:])
# 4 GiB of zeros under an end record claiming a directory from offset 0.
write("../saved/fuzz_zip/sparse_forged_end.bin",
      sparse(b"", units, end(0xFFFF, four_gib - 22, 0)))
# The same with a ZIP64 end record claiming 2^60 members.
z64_at = four_gib - 98
write("fuzz_zip/sparse_forged_zip64.bin",
      sparse(b"", units, zip64(1 << 60, four_gib - 1000, 0, z64_at)
             + end(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)))
# A sound directory at the start, its end record 4 GiB later.
cd = struct.unpack_from("<I", plain, eocd + 16)[0]
write("../saved/fuzz_zip/sparse_far_end.bin",
      sparse(plain[:eocd], units, end(2, eocd - cd, cd)))

def arc_header(name, size):
    return (b"\x1a\x02" + name.ljust(13, b"\0") + struct.pack("<I", size)
            + b"\0" * 10)
# Two members 3 GiB apart: the second header lies past the first one's
# 3 GiB of (sparse) data.
gap = 3 * (1 << 30)
write("fuzz_arc/sparse_far_member.bin",
      sparse(arc_header(b"FIRST.TXT", gap), gap // 4096,
             arc_header(b"SECOND.TXT", 0) + b"\x1a\x00"))
# A size that wraps the 32-bit position back to the header itself.
write("fuzz_arc/wraps.arc", arc_header(b"LOOP.TXT", 0xFFFFFFFF - 28))
# A header cut short.
write("fuzz_arc/cut_short.arc", arc_header(b"CUT.TXT", 3)[:17])
PY
ls -la "$here/seeds/fuzz_zip" "$here/seeds/fuzz_arc"
