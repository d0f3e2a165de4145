#!/usr/bin/env python3
"""zip_listing_bench.py: ZIP listing by the whole program against one Python
zipfile process, side by side in one run, over three sets of archives; and
the program's peak memory over a forged sparse file and a large archive.

  bench/zip_listing_bench.py BUILD_DIR [RUNS]     (RUNS default 5)

Sets (made once, kept under /tmp/vururedu-zipbench/):
  small  4,000 archives of 50 members each, by Python's zipfile (deflated)
  large  one archive of 1,000,000 members, by Python's zipfile (ZIP64)
  zip64  `zip -fz -r` over 30,000 files (the end record's offset 0xFFFFFFFF)
         and two archives of 100,000 members by Python's zipfile
  sparse a 4 GiB sparse file of zeros with a forged end record (a directory
         of 65,535 members over the whole file) beside a small archive; and
         the small archive alone

The program runs headless on drive C: = the set, started by the script
"click 1", once with ZIP listing on and once off, in turn with one Python
process that lists every archive of the set (`ZipFile(f).namelist()`); each
run is timed from its start to its exit and its peak memory read by
/usr/bin/time -v. The program's listing time is its median time with
listing on minus its median time with listing off (the walk, the one-second
finish pause and the notice are in both); Python's is its process's median,
whole, and less the median of a Python process that only imports zipfile.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

ROOT = "/tmp/vururedu-zipbench"
PYTHON = sys.executable  # the interpreter itself, not a launcher around it
LIST = ("import sys, zipfile\n"
        "n = 0\n"
        "for f in sys.argv[1:]:\n"
        "    with zipfile.ZipFile(f) as z: n += len(z.namelist())\n"
        "print(n)\n")
SETTINGS = ("[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\n"
            "dozips={}\r\ndoarcs=NO\r\n")


def make_small(d):
    random.seed(7)
    words = ["src", "lib", "docs", "include", "tests", "assets", "tools"]
    for a in range(4000):
        with zipfile.ZipFile(f"{d}/A{a:04d}.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
            for m in range(50):
                path = "/".join(random.choice(words)
                                for _ in range(random.randint(0, 3)))
                ext = random.choice(["c", "h", "txt", "md"])
                z.writestr(f"{path}/file_{m:02d}.{ext}".lstrip("/"),
                           "x" * random.randint(0, 200))


def make_python_zip(path, count):
    with zipfile.ZipFile(path, "w") as z:
        for i in range(count):
            z.writestr(f"src/d{i % 97}/member_{i:07d}.c", "")


def make_large(d):
    make_python_zip(f"{d}/BIG.ZIP", 1_000_000)


def make_zip64(d):
    files = f"{ROOT}/zip64-files"
    shutil.rmtree(files, ignore_errors=True)
    for i in range(30000):
        sub = f"{files}/d{i % 50}"
        os.makedirs(sub, exist_ok=True)
        open(f"{sub}/f{i:05d}.txt", "w").close()
    subprocess.run(["zip", "-q", "-r", "-fz", f"{d}/FZ.ZIP", "."], cwd=files,
                   check=True)
    shutil.rmtree(files)
    make_python_zip(f"{d}/PY1.ZIP", 100_000)
    make_python_zip(f"{d}/PY2.ZIP", 100_000)


def end_record(count, size, offset):
    return (b"PK\5\6" + bytes(4) + count.to_bytes(2, "little") * 2
            + size.to_bytes(4, "little") + offset.to_bytes(4, "little")
            + bytes(2))


def make_sparse(d):
    with zipfile.ZipFile(f"{d}/TOOLS.ZIP", "w") as z:
        z.writestr("A.TXT", "a")
    with open(f"{d}/SPARSE.ZIP", "wb") as f:
        f.truncate((1 << 32) - 22)
        f.seek(0, 2)
        f.write(end_record(0xFFFF, (1 << 32) - 22, 0))


def make_nosparse(d):
    shutil.copy(f"{ROOT}/sparse/TOOLS.ZIP", f"{d}/TOOLS.ZIP")


def ensure(name, maker):
    d = f"{ROOT}/{name}"
    done = f"{ROOT}/{name}.done"
    if not os.path.exists(done):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        print(f"making the {name} set in {d} ...", flush=True)
        maker(d)
        open(done, "w").close()
    return d


def timed(command, env=None):
    """Wall seconds and peak RSS in KiB of one run, by /usr/bin/time -v."""
    report = f"{ROOT}/time.txt"
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    seconds = time.perf_counter() - start
    rss = 0
    for line in open(report):
        if "Maximum resident set size" in line:
            rss = int(line.split()[-1])
    return seconds, rss


class Program:
    def __init__(self, binary):
        self.binary = binary
        self.work = f"{ROOT}/work"
        shutil.rmtree(self.work, ignore_errors=True)
        for sub in ("home", "catalog"):
            os.makedirs(f"{self.work}/{sub}")
        with open(f"{self.work}/script", "w") as f:
            f.write("click 1\n")

    def run(self, tree, listing):
        with open(f"{self.work}/home/DAVUZOZO.INI", "w", newline="") as f:
            f.write(SETTINGS.format("YES" if listing else "NO"))
        catalog = f"{self.work}/catalog/NEBRO.DAT"
        if os.path.exists(catalog):
            os.unlink(catalog)
        env = dict(os.environ, W16_HOME=f"{self.work}/home")
        return timed([self.binary, "--display", "headless", "--drive",
                      f"C={tree}", "--drive", f"D={self.work}/catalog",
                      "--windows-dir", f"{self.work}/home", "--input",
                      f"{self.work}/script"], env)

    def members_listed(self):
        """Name lines inside the archive blocks of the latest catalog."""
        n, inside = 0, False
        for line in open(f"{self.work}/catalog/NEBRO.DAT", "rb"):
            if line.startswith(b"(AorZ)"):
                inside = True
            elif line.startswith(b"(EndAorZ)"):
                inside = False
            elif inside:
                n += 1
        return n


def archives(tree):
    return sorted(f"{tree}/{f}" for f in os.listdir(tree) if f.endswith(".ZIP"))


def median(values):
    return statistics.median(values)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: zip_listing_bench.py BUILD_DIR [RUNS]")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    program = Program(os.path.join(sys.argv[1], "vururedu"))
    os.makedirs(ROOT, exist_ok=True)
    sets = {
        "small": ensure("small", make_small),
        "large": ensure("large", make_large),
        "zip64": ensure("zip64", make_zip64),
    }
    sparse = ensure("sparse", make_sparse)
    nosparse = ensure("nosparse", make_nosparse)

    startup = [timed([PYTHON, "-c", "import zipfile"])[0] for _ in range(runs)]
    print(f"Python start-up with zipfile imported: {median(startup):.3f} s")
    print(f"{'set':6} {'members':>9} {'on s':>7} {'off s':>7} {'listing s':>9}"
          f" {'prog M/s':>8} {'python s':>8} {'py M/s':>7} {'py-start M/s':>12}"
          f" {'ratio':>6} {'ratio-start':>11}")
    peaks = {}
    for name, tree in sets.items():
        files = archives(tree)
        members = int(subprocess.run([PYTHON, "-c", LIST] + files,
                                     capture_output=True, text=True,
                                     check=True).stdout)
        on, off, py, rss_on, rss_off = [], [], [], [], []
        for _ in range(runs):
            t, r = program.run(tree, True)
            on.append(t)
            rss_on.append(r)
            listed = program.members_listed()
            t, r = program.run(tree, False)
            off.append(t)
            rss_off.append(r)
            py.append(timed([PYTHON, "-c", LIST] + files)[0])
        if listed != members:
            print(f"  {name}: the program listed {listed} members, "
                  f"Python {members}")
        listing = median(on) - median(off)
        rate = members / listing / 1e6 if listing > 0 else float("inf")
        py_rate = members / median(py) / 1e6
        py_net = median(py) - median(startup)
        py_net_rate = members / py_net / 1e6
        print(f"{name:6} {members:9,} {median(on):7.3f} {median(off):7.3f} "
              f"{listing:9.3f} {rate:8.2f} {median(py):8.3f} {py_rate:7.3f} "
              f"{py_net_rate:12.3f} {rate / py_rate:6.1f} "
              f"{rate / py_net_rate:11.1f}")
        peaks[name] = (members, max(rss_on), max(rss_off))

    print("\nPeak RSS (KiB, largest of the runs), listing on against off:")
    for name, (members, rss_on, rss_off) in peaks.items():
        extra = (rss_on - rss_off) * 1024
        print(f"  {name:6} on {rss_on:7,} off {rss_off:7,}: "
              f"+{extra / 1024:,.0f} KiB, {extra / members:.1f} bytes a member")
    with_sparse = [program.run(sparse, True)[1] for _ in range(runs)]
    without = [program.run(nosparse, True)[1] for _ in range(runs)]
    t_sparse = [program.run(sparse, True)[0] for _ in range(runs)]
    t_without = [program.run(nosparse, True)[0] for _ in range(runs)]
    print(f"  sparse 4 GiB forged file and TOOLS.ZIP: {max(with_sparse):,} KiB;"
          f" TOOLS.ZIP alone: {max(without):,} KiB: "
          f"+{max(with_sparse) - max(without):,} KiB")
    print(f"  time, with the sparse file {median(t_sparse):.3f} s, without "
          f"{median(t_without):.3f} s (its notice: 1.5 s)")


if __name__ == "__main__":
    main()
