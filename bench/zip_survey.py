#!/usr/bin/env python3
"""zip_survey.py: checks the program's ZIP reader on real archives.

  bench/zip_survey.py BUILD_DIR FILE...   (or a list of files on stdin)

For every file: the members that Python's zipfile finds against the records
of the program's reader (archive_bench --count and --records: the same count,
and each record that of the stored name's part after its last '/'), and whether a central directory
header lies across the end of the 2048-byte window where the window's refill
rule (refill when offset + size of the header before >= 2048) would not have
read it again. Prints one line per file that disagrees and a summary.
"""
import struct
import subprocess
import sys
import zipfile


def crosses_window(data):
    tail = data[-3072:]
    sig = tail.rfind(b"PK\x05\x06")
    if sig < 0 or sig + 20 > len(tail):
        return False
    pos = struct.unpack_from("<I", tail, sig + 16)[0]
    start, off, before = pos, 0, 0
    window = data[pos:pos + 2048]
    while True:
        if off + before >= 2048:
            start, off, before = pos, 0, 0
            window = data[pos:pos + 2048]
        if pos + 46 > len(data) or data[pos + 2:pos + 4] == b"\x05\x06":
            return False
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        if off + 46 + name_len > len(window):
            return True
        size = 46 + name_len + extra_len + comment_len
        pos, off, before = pos + size, off + size, size


def record(stored):
    """The name record that the catalog makes of a stored member name."""
    name = stored.split(b"\0")[0].rsplit(b"/", 1)[-1]
    name = bytes(b if b >= 0x20 else 0x5F for b in name)  # control bytes: '_'
    part, dot, rest = name.partition(b".")
    rec = bytearray(b"        .   ")
    rec[0:len(part[:8])] = part[:8]
    if dot:
        rec[9:9 + len(rest[:3])] = rest[:3]
    return bytes(rec)


def records_agree(build, path, infos):
    out = subprocess.run([f"{build}/bench/archive_bench", "--records", path],
                         capture_output=True, text=True).stdout
    ours = [bytes.fromhex(line) for line in out.split()]
    theirs = [record(i.orig_filename.encode("utf-8" if i.flag_bits & 0x800 else "cp437"))
              for i in infos]
    return ours == theirs


def main():
    build = sys.argv[1]
    files = sys.argv[2:] or [line.strip() for line in sys.stdin if line.strip()]
    ours = {}
    for i in range(0, len(files), 200):
        out = subprocess.run([f"{build}/bench/archive_bench", "--count", *files[i:i + 200]],
                             capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            count, path = line.split(" ", 1)
            ours[path] = int(count)
    same = crossing = unreadable = differ = 0
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        try:
            with zipfile.ZipFile(path) as z:
                infos = z.infolist()
                theirs = len(infos)
        except (zipfile.BadZipFile, OSError) as e:
            unreadable += 1
            print(f"zipfile cannot read ({e}); ours {ours[path]}: {path}")
            continue
        cross = crosses_window(data)
        crossing += cross
        if ours[path] == theirs and records_agree(build, path, infos):
            same += 1
        else:
            differ += 1
            print(f"records differ; ours {ours[path]} zipfile {theirs}{' (crosses)' if cross else ''}: {path}")
    print(f"{len(files)} files: {same} with the same records, {differ} differ, "
          f"{unreadable} not readable by zipfile; {crossing} have a header "
          f"across the window where the refill rule does not refill")


main()
