#!/usr/bin/env python3
"""Lists the packages that a package step recorded in package-check.json,
which it writes beside them once every run passed
(packaging/package-run.cmake): each as its name, what its run from the
unpacked folder showed, and the real path where the step made it, a tab
between them. Fails on a record that lists none.

usage: record.py RECORD
"""

import json
import os
import sys


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__.strip())
    with open(sys.argv[1], encoding="utf-8") as file:
        entries = json.load(file)
    if not entries:
        raise SystemExit(f"{sys.argv[1]} records no package")
    for entry in entries:
        print(f"{entry['package']}\t{entry['ran']}\t{os.path.realpath(os.path.join(entry['folder'], entry['package']))}")


if __name__ == "__main__":
    main()
