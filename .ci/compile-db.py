#!/usr/bin/env python3
"""Lists the sources of a compilation database whose compile lines carry,
or lack, the arguments given: each source's physical path, one per line.
An argument that ends in '=' matches any value.

usage: compile-db.py DATABASE [--with ARG]... [--without ARG]...
"""

import json
import os
import shlex
import sys


def has(arguments, wanted):
    if wanted.endswith("="):
        return any(argument.startswith(wanted) for argument in arguments)
    return wanted in arguments


def main():
    database, rest = sys.argv[1], sys.argv[2:]
    if len(rest) % 2 or any(rest[i] not in ("--with", "--without") for i in range(0, len(rest), 2)):
        raise SystemExit(__doc__.strip())
    wanted = [(rest[i] == "--with", rest[i + 1]) for i in range(0, len(rest), 2)]
    with open(database, encoding="utf-8") as file:
        entries = json.load(file)
    if not entries:
        raise SystemExit(f"{database} holds no compile line")
    for entry in entries:
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        if all(has(arguments, argument) == present for present, argument in wanted):
            print(os.path.realpath(os.path.join(entry["directory"], entry["file"])))


if __name__ == "__main__":
    main()
