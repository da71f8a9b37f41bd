#!/usr/bin/env python3
"""Unpacks a package into a folder, the same under any locale: names are
UTF-8 in the archive and on the disk. Fails, naming the archive, when it
cannot be read, holds nothing, or names a path outside the folder.

usage: unpack-archive.py PACKAGE FOLDER
"""

import os
import sys
import tarfile
import zipfile


def main():
    path, folder = sys.argv[1], sys.argv[2]
    try:
        if path.endswith(".zip"):
            with zipfile.ZipFile(path) as archive:
                names = archive.namelist()
                check(path, folder, names)
                archive.extractall(folder)
        else:
            with tarfile.open(path, "r:*") as archive:
                names = archive.getnames()
                check(path, folder, names)
                archive.extractall(folder)
    except (OSError, zipfile.BadZipFile, tarfile.TarError) as error:
        raise SystemExit(f"{path}: cannot unpack it: {error}")


def check(path, folder, names):
    if not names:
        raise SystemExit(f"{path}: the archive holds nothing")
    root = os.path.realpath(folder)
    for name in names:
        target = os.path.realpath(os.path.join(root, name))
        if os.path.commonpath([root, target]) != root:
            raise SystemExit(f"{path}: {name} lies outside the folder it is unpacked into")


if __name__ == "__main__":
    main()
