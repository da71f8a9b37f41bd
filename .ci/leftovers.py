#!/usr/bin/env python3
"""Fails when a process still runs that a build or a suite started under one
of the folders: one working there, or with its Wine prefix there. Two
processes of its own, one of each kind, must be found first, so that a scan
that cannot read /proc fails instead of passing on nothing.

usage: leftovers.py FOLDER...
"""

import os
import subprocess
import sys
import time


def under(path, folders):
    return any(path == folder or path.startswith(folder + os.sep) for folder in folders)


def held(pid, folders):
    """Why the process counts as one that a build left, or None."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as status:
            # A zombie has ended already; only its parent can take it away.
            if any(line.split()[1:2] == ["Z"] for line in status if line.startswith("State:")):
                return None
        cwd = os.readlink(f"/proc/{pid}/cwd")
        with open(f"/proc/{pid}/environ", "rb") as environ:
            variables = environ.read().split(b"\0")
    except OSError:
        return None
    prefixes = [os.fsdecode(v[len(b"WINEPREFIX="):]) for v in variables if v.startswith(b"WINEPREFIX=")]
    if under(cwd, folders):
        return f"working in {cwd}"
    if any(under(prefix, folders) for prefix in prefixes):
        return f"with its Wine prefix {prefixes[0]}"
    return None


def main():
    # /proc shows physical paths: a folder may be reached through a symlink.
    folders = [os.path.realpath(folder) for folder in sys.argv[1:]]
    if not folders:
        raise SystemExit(__doc__.strip())
    sentinels = [
        subprocess.Popen(["sleep", "600"], cwd=folders[0]),
        subprocess.Popen(["sleep", "600"], cwd="/", env=dict(os.environ, WINEPREFIX=folders[0] + "/check")),
    ]
    try:
        # Each is what the scan looks for once it runs sleep: wait for that.
        for _ in range(100):
            if all(held(s.pid, folders) for s in sentinels):
                break
            time.sleep(0.1)
        pids = [int(name) for name in os.listdir("/proc") if name.isdigit()]
        found = {pid: why for pid in pids if pid != os.getpid() and (why := held(pid, folders))}
    finally:
        for sentinel in sentinels:
            sentinel.kill()
            sentinel.wait()
    for sentinel, kind in zip(sentinels, ("working in", "with its Wine prefix in")):
        if found.pop(sentinel.pid, None) is None:
            raise SystemExit(f"the scan missed a process {kind} {folders[0]}: nothing was checked")
    for pid, why in found.items():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            command = "?"
        print(f"still running: {pid} {why}: {command}")
    print(f"{len(pids)} processes looked at")
    if found:
        raise SystemExit(f"{len(found)} processes left behind")


if __name__ == "__main__":
    main()
