#!/usr/bin/env python3
"""What a run leaves behind, and what it changes that it did not make.

usage: leftovers.py snapshot RECORD TREE...
       leftovers.py owners RECORD
       leftovers.py check RECORD FOLDER...

snapshot notes every path in the home and each entry of the temporary
directory, as HOME and TMPDIR name them (a run gives everything it starts
its own), the TREEs aside, and the owner and mode of every file of each
TREE (a clone and its origin), their build folders aside, and fails on a
TREE that holds no file. owners fails when a file noted there has another
owner or mode now, and when it finds none of a TREE's files to look at. check fails on that too, on a path in the home or the
temporary directory that was not there at the snapshot (outside FOLDERs,
the run's own), and on a process that a build or a suite started under one
of the FOLDERs: one working there, or with its Wine prefix there. Each scan
must first find what it looks for, planted by check itself, so that a scan
that cannot read /proc or a folder fails instead of passing on nothing.
"""

import json
import os
import subprocess
import sys
import tempfile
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


def processes(folders):
    """The processes left under the folders, each with why, after finding
    two of its own, one of each kind."""
    sentinels = [
        subprocess.Popen(["sleep", "600"], cwd=folders[0]),
        subprocess.Popen(["sleep", "600"], cwd="/", env=dict(os.environ, WINEPREFIX=folders[0] + "/check")),
    ]
    # Each is what the scan looks for once it runs sleep: wait for that,
    # 10 s on an idle machine, times MAIN6_TIME_SCALE.
    limit = 10 * int(os.environ.get("MAIN6_TIME_SCALE") or 1)
    try:
        deadline = time.monotonic() + limit
        while not all(held(s.pid, folders) for s in sentinels) and time.monotonic() < deadline:
            time.sleep(0.1)
        pids = [int(name) for name in os.listdir("/proc") if name.isdigit()]
        found = {pid: why for pid in pids if pid != os.getpid() and (why := held(pid, folders))}
    finally:
        for sentinel in sentinels:
            sentinel.kill()
            sentinel.wait()
    for sentinel, kind in zip(sentinels, ("working in", "with its Wine prefix in")):
        if found.pop(sentinel.pid, None) is None:
            raise SystemExit(f"the scan missed a process {kind} {folders[0]}: nothing was checked. Where "
                             f"it did not start within {limit} s, its time limit, on a slow or busy machine, "
                             "set MAIN6_TIME_SCALE to more, to give every time limit that many times as long")
    problems = []
    for pid, why in found.items():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            command = "?"
        problems.append(f"still running: {pid} {why}: {command}")
    print(f"{len(pids)} processes looked at")
    return problems


def places():
    """The home and the temporary directory, as physical paths."""
    return [os.path.realpath(os.path.expanduser("~")), os.path.realpath(tempfile.gettempdir())]


def listing(skip):
    """Every path in the home, and every entry of the temporary directory:
    only its own, since other programs of the machine keep their files in
    folders of their own there."""
    home, temporary = places()
    return paths(home, skip) + [path for name in os.listdir(temporary)
                                if (path := os.path.join(temporary, name)) not in skip]


def paths(top, skip=()):
    """Every path under top, folders in skip and their contents aside."""
    found = []
    for folder, subfolders, files in os.walk(top, onerror=lambda error: None):
        subfolders[:] = [name for name in subfolders if os.path.join(folder, name) not in skip]
        found += [os.path.join(folder, name) for name in subfolders + files]
    return found


def owners(tree):
    """The owner, group and mode of every file of a tree, its build folder aside."""
    noted = {}
    for path in paths(tree, skip={os.path.join(tree, "build")}):
        try:
            status = os.lstat(path)
        except OSError:
            continue
        noted[path] = [status.st_uid, status.st_gid, status.st_mode]
    return noted


def changed_owners(record):
    """The files whose owner or mode changed, after finding in each tree a
    file that the snapshot noted: a tree that is gone, or a record that
    names none, has nothing to check."""
    if not record["trees"]:
        raise SystemExit("the record names no tree: nothing was checked")
    problems = []
    looked_at = {tree: 0 for tree in record["trees"]}
    for path, before in record["owners"].items():
        try:
            status = os.lstat(path)
        except OSError:
            continue  # gone, as git's own files may go
        looked_at[next(tree for tree in record["trees"] if under(path, [tree]))] += 1
        now = [status.st_uid, status.st_gid, status.st_mode]
        if now != before:
            was, is_now = (f"{uid}:{gid} {mode:o}" for uid, gid, mode in (before, now))
            problems.append(f"owner or mode changed: {path}: {was} -> {is_now}")
    for tree, count in looked_at.items():
        if count == 0:
            raise SystemExit(f"no file that the snapshot noted in {tree} is there: nothing was checked")
    print(f"{sum(looked_at.values())} files of {', '.join(record['trees'])} keep their owner and mode"
          if not problems else f"{len(problems)} files changed owner or mode")
    return problems


def new_files(record, folders):
    """The paths in the home and the temporary directory that the
    snapshot did not see, after finding one planted in each."""
    before = set(record["paths"])
    skip = set(folders + record["trees"])
    planted = []
    for place in places():
        handle, path = tempfile.mkstemp(prefix=".leftovers-probe-", dir=place)
        os.close(handle)
        planted.append(path)
    try:
        now = listing(skip)
    finally:
        for path in planted:
            os.remove(path)
    fresh = [path for path in now if path not in before]
    for path in planted:
        if path not in fresh:
            raise SystemExit(f"the scan missed {path}, planted for it: nothing was checked")
        fresh.remove(path)
    print(f"{len(now)} paths in {' and '.join(places())} looked at, each planted one found")
    return [f"left behind: {path}" for path in sorted(fresh)]


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("snapshot", "owners", "check"):
        raise SystemExit(__doc__.strip())
    action, record_file, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    # /proc and the scans show physical paths: a folder may be reached
    # through a symlink.
    rest = [os.path.realpath(path) for path in rest]
    if action == "snapshot":
        if not rest:
            raise SystemExit(__doc__.strip())
        record = {"trees": rest, "owners": {}, "paths": listing(set(rest))}
        for tree in rest:
            noted = owners(tree)
            if not noted:
                raise SystemExit(f"{tree} holds no file to note: nothing would be checked")
            record["owners"].update(noted)
        with open(record_file, "w", encoding="utf-8") as file:
            json.dump(record, file)
        print(f"noted {len(record['paths'])} paths and the owners of {len(record['owners'])} files")
        return
    with open(record_file, encoding="utf-8") as file:
        record = json.load(file)
    problems = changed_owners(record)
    if action == "check":
        if not rest:
            raise SystemExit(__doc__.strip())
        problems += new_files(record, rest) + processes(rest)
    for problem in problems:
        print(problem)
    if problems:
        raise SystemExit(f"{len(problems)} things left behind or changed")


if __name__ == "__main__":
    main()
