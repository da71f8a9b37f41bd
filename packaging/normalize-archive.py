#!/usr/bin/env python3
"""Rewrites a package that CPack made so that its bytes depend on nothing but
what it holds: every entry under one folder of the package's own name, in the
order of the names, owned by 0:0 without user or group names, with mode 755
for folders and programs and 644 for other files, and the time given.
CPack writes the builder's owner into a tar or a zip, and modes that follow
the umask.

usage: normalize-archive.py PACKAGE SECONDS-SINCE-1970
"""

import gzip
import io
import sys
import tarfile
import time
import zipfile


def normalized_mode(mode, is_dir):
    return 0o755 if is_dir or mode & 0o111 else 0o644


def entries(path):
    """(name, is_dir, mode, data) for each entry, the folder first."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            for info in archive.infolist():
                mode = info.external_attr >> 16
                data = b"" if info.is_dir() else archive.read(info)
                yield info.filename.rstrip("/"), info.is_dir(), mode, data
    else:
        with tarfile.open(path, "r:gz") as archive:
            for member in archive.getmembers():
                if not (member.isdir() or member.isfile()):
                    raise SystemExit(f"{path}: {member.name} is neither a file nor a folder")
                data = b"" if member.isdir() else archive.extractfile(member).read()
                yield member.name.rstrip("/"), member.isdir(), member.mode, data


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    top = path.rsplit("/", 1)[-1].removesuffix(".zip").removesuffix(".tar.gz")
    found = {}
    for name, is_dir, mode, data in entries(path):
        # CPack's own top folder, if it wrote one, gives way to this one.
        name = name.removeprefix("./")
        if name == top or name.startswith(top + "/"):
            name = name[len(top):].lstrip("/")
        if name:
            found[name] = (is_dir, normalized_mode(mode, is_dir), data)
    # Every folder on the way to a file is an entry of its own.
    for name in list(found):
        parts = name.split("/")
        for depth in range(1, len(parts)):
            found.setdefault("/".join(parts[:depth]), (True, 0o755, b""))
    items = [(top, (True, 0o755, b""))] + [(f"{top}/{name}", found[name]) for name in sorted(found)]

    buffer = io.BytesIO()
    if path.endswith(".zip"):
        # A zip holds the local time of day, without a zone: UTC here.
        stamp = time.gmtime(max(epoch, 315532800))[:6]
        with zipfile.ZipFile(buffer, "w") as archive:
            for name, (is_dir, mode, data) in items:
                info = zipfile.ZipInfo(name + "/" if is_dir else name, stamp)
                info.create_system = 3  # Unix, so that the modes count
                info.external_attr = ((0o040000 if is_dir else 0o100000) | mode) << 16
                if is_dir:
                    info.external_attr |= 0x10  # the DOS folder flag
                info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)
    else:
        tar = io.BytesIO()
        with tarfile.open(fileobj=tar, mode="w", format=tarfile.GNU_FORMAT) as archive:
            for name, (is_dir, mode, data) in items:
                info = tarfile.TarInfo(name)
                info.type = tarfile.DIRTYPE if is_dir else tarfile.REGTYPE
                info.mode, info.mtime, info.size = mode, epoch, len(data)
                info.uid = info.gid = 0
                info.uname = info.gname = ""
                archive.addfile(info, io.BytesIO(data) if not is_dir else None)
        with gzip.GzipFile(filename="", mode="wb", fileobj=buffer, compresslevel=9, mtime=0) as packed:
            packed.write(tar.getvalue())
    with open(path, "wb") as out:
        out.write(buffer.getvalue())


if __name__ == "__main__":
    main()
