#!/usr/bin/env python3
"""Runs a GoogleTest suite split into shards side by side, as the package
step runs the test package's: each shard I in FOLDER, with nothing on its
input, its output in shard-I.log and its report in shard-I.json there.
Exits 0 where every shard did, and otherwise 1, after it has said the
status and shown the output of each shard that did not.

usage: run-shards.py SHARDS FOLDER COMMAND...
"""

import os
import subprocess
import sys


def main():
    if len(sys.argv) < 4 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit(__doc__.strip())
    shards, folder, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    runs = []
    for shard in range(shards):
        log = open(os.path.join(folder, f"shard-{shard}.log"), "wb")
        environment = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(shard))
        runs.append((log, subprocess.Popen(command + [f"--gtest_output=json:shard-{shard}.json"], cwd=folder,
                                           stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                           env=environment)))
    failed = False
    for shard, (log, run) in enumerate(runs):
        status = run.wait()
        log.close()
        if status != 0:
            failed = True
            with open(log.name, encoding="utf-8", errors="replace") as output:
                print(f"shard {shard} of {shards} exited {status}:\n{output.read()}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
