#!/usr/bin/env python3
"""Generates the walk benchmark's tree: FILES files spread evenly over DIRS
directories (20 top directories, the rest below them), with a mix of 8.3
names and longer host names, and small file sizes.

usage: walk_bench_tree.py ROOT [FILES DIRS]   (default 300000 20000)
An existing ROOT with a matching stamp file is kept as it is."""
import os
import sys

root = sys.argv[1]
files = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
dirs = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
stamp = os.path.join(root, ".tree-%d-%d" % (files, dirs))
if os.path.exists(stamp):
    sys.exit(0)
os.makedirs(root, exist_ok=True)

top = 20
paths = []
for t in range(top):
    paths.append(os.path.join(root, "top%02d" % t))
for d in range(dirs - top):
    paths.append(os.path.join(paths[d % top], "sub%05d" % d if d % 3 else
                              "Directory number %d" % d))
names = ["README", "data%d.txt", "Makefile", "source_file_%d.cpp", "x%d.h",
         "archive.tar.gz", "Notes %d.md", "IMAGE%d.PNG", "lib%d.so.1", "a.out",
         ".hidden%d", "config.yaml", "T%d", "run.sh", "long-name-%d.json"]
per_dir, extra = divmod(files, dirs)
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
open(stamp, "w").close()
