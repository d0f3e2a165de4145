#!/usr/bin/env bash
# Regenerates the archive fixtures of the catalog tests with the system's own
# archivers (zip, arc) and with Python's zipfile as a second ZIP writer.
# The tests expect the member lists written below; dates inside may differ.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# ZIP by the zip command: folders, a folder entry, the same name in two
# folders, mixed case, a 0-byte member.
mkdir -p tree/DOCS tree/EMPTY tree/bin
echo "read me" > tree/READ.ME
echo "docs" > tree/DOCS/READ.ME
echo "lower" > tree/readme.txt
printf 'MZ' > tree/SETUP.EXE
: > tree/bin/zero.dat
(cd tree && zip -q -D ../t.zip READ.ME DOCS/READ.ME readme.txt SETUP.EXE \
   bin/zero.dat && zip -q ../t.zip EMPTY/)
cp t.zip "$here/zip_cmd.zip"

# ZIP by Python's zipfile: extra fields, a member comment, an archive comment.
python3 - "$here/zip_py.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Src/Main.C", "int main(){return 0;}\n" * 20)
    info = zipfile.ZipInfo("Src/util/archive.tar.gz")
    info.extra = b"\x55\x54\x05\x00\x01\x00\x00\x00\x00"
    info.comment = b"a member comment"
    z.writestr(info, b"\x1f\x8b" + b"\0" * 30)
    z.writestr("verylongname.markdown", "# title\n")
    z.comment = b"written by zipfile"
PY

# ARC by the arc command: it picks the method by content (stored, packed,
# crunched), and squashes with its q option.
python3 - <<'PY'
import random
random.seed(1)
open("NOTES.TXT", "w").write("the quick brown fox jumps over the lazy dog\n" * 40)
open("ARCHIVE.EXE", "wb").write(bytes(random.getrandbits(8) for _ in range(300)))
open("RUNS.DAT", "wb").write(b"A" * 300 + b"B" * 300)
open("TINY", "w").write("x")
open("EMPTY.TXT", "w").write("")
PY
arc a methods.arc NOTES.TXT ARCHIVE.EXE RUNS.DAT TINY EMPTY.TXT >/dev/null
arc aq squashed.arc NOTES.TXT RUNS.DAT >/dev/null
cp methods.arc "$here/arc_methods.arc"
cp squashed.arc "$here/arc_squashed.arc"
chmod 644 "$here"/*.zip "$here"/*.arc
