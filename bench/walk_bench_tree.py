#!/usr/bin/env python3
"""Generates a benchmark tree for the walk.

Three shapes:
  shallow  FILES files spread evenly over DIRS directories: 20 top
           directories, every other directory one level below one of them
           (every directory one or two levels down); a mix of 8.3 names and
           longer host names, hidden files.
  deep     FILES files in DIRS directories whose leaves lie 7 to 11 levels
           down, about 15 entries a directory (files and subdirectories),
           about 10 % of the names long or lower case, the rest 8.3 upper
           case.
  wide     FILES files in one directory, ROOT/big (DIRS is not used): nine
           names in ten of the form file000001.dat, the tenth a long name
           with spaces.

File sizes are small (0 to 96 bytes). An existing ROOT whose stamp file
matches the shape and the counts is kept as it is; one that does not match
is refused rather than written over."""
import argparse
import os
import random
import sys


def shallow(root, files, dirs):
    top = 20
    paths = [os.path.join(root, "top%02d" % t) for t in range(top)]
    for d in range(dirs - top):
        paths.append(os.path.join(paths[d % top], "sub%05d" % d if d % 3 else
                                  "Directory number %d" % d))
    names = ["README", "data%d.txt", "Makefile", "source_file_%d.cpp",
             "x%d.h", "archive.tar.gz", "Notes %d.md", "IMAGE%d.PNG",
             "lib%d.so.1", "a.out", ".hidden%d", "config.yaml", "T%d",
             "run.sh", "long-name-%d.json"]
    per_dir, extra = divmod(files, len(paths))
    for i, path in enumerate(paths):
        os.makedirs(path, exist_ok=True)
        count = per_dir + (1 if i < extra else 0)
        for n in range(count):
            name = names[n % len(names)]
            if "%d" in name:
                name = name % (i * 31 + n)
            elif n >= len(names):
                name = "%d_%s" % (n, name)
            with open(os.path.join(path, name), "wb") as f:
                f.write(b"x" * ((i + n) % 97))


def deep_name(rng, kind, n):
    """An 8.3 upper-case name nine times in ten, else a long or lower-case
    one."""
    if rng.random() < 0.1:
        return rng.choice(["%s number %d" % (kind, n), "%s_%d.data" % (kind, n),
                           "%s%d" % (kind.lower(), n),
                           "the-%s-%d.txt" % (kind, n)])
    if kind == "dir":
        return "D%05d" % n
    return "F%05d.%s" % (n, rng.choice(["TXT", "C", "H", "DAT", "EXE", "DOC"]))


def deep(root, files, dirs):
    rng = random.Random(16)
    # Breadth first, so that the directory count runs out at the deepest
    # level: every directory above level 7 has three children, those on
    # levels 7 to 10 none to three, level 11 none.
    levels = [[root]]
    made = 1
    while made < dirs and len(levels) <= 11:
        depth = len(levels)
        nxt = []
        for parent in levels[-1]:
            if made >= dirs:
                break
            want = 3 if depth <= 7 else rng.choice([0, 1, 2, 3])
            for _ in range(min(want, dirs - made)):
                nxt.append(os.path.join(parent, deep_name(rng, "dir", made)))
                made += 1
        if not nxt:
            break
        levels.append(nxt)
    paths = [p for level in levels for p in level]
    for p in paths:
        os.makedirs(p, exist_ok=True)
    per_dir, extra = divmod(files, len(paths))
    serial = 0
    for i, path in enumerate(paths):
        count = per_dir + (1 if i < extra else 0)
        for _ in range(count):
            serial += 1
            name = deep_name(rng, "file", serial)
            with open(os.path.join(path, name), "wb") as f:
                f.write(b"x" * (serial % 97))
    return len(levels) - 1


def wide(root, files):
    big = os.path.join(root, "big")
    os.makedirs(big, exist_ok=True)
    for i in range(files):
        name = "file%06d.dat" % i if i % 10 else "Long name %d.text" % i
        with open(os.path.join(big, name), "wb") as f:
            f.write(b"x" * (i % 97))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", help="where the tree is made")
    parser.add_argument("--shape", choices=["shallow", "deep", "wide"],
                        default="shallow", help="shape of the tree "
                        "(default shallow)")
    parser.add_argument("--files", type=int, default=300000,
                        help="number of files (default 300000)")
    parser.add_argument("--dirs", type=int, default=20000,
                        help="number of directories (default 20000)")
    args = parser.parse_args()
    if args.files < 0 or args.dirs < 21:
        parser.error("--files must be >= 0 and --dirs >= 21")
    stamp = os.path.join(args.root, ".tree-%s-%d-%d" %
                         (args.shape, args.files, args.dirs))
    if os.path.exists(stamp):
        return 0
    if os.path.exists(args.root) and os.listdir(args.root):
        print("walk_bench_tree.py: %s exists and is not this tree; remove it "
              "first" % args.root, file=sys.stderr)
        return 2
    os.makedirs(args.root, exist_ok=True)
    if args.shape == "shallow":
        shallow(args.root, args.files, args.dirs)
    elif args.shape == "deep":
        deep(args.root, args.files, args.dirs)
    else:
        wide(args.root, args.files)
    open(stamp, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
