#!/usr/bin/env python3
"""Whether a test ran and passed, as the JUnit file of its CTest run records it.

usage: ran.py JUNIT TEST

Fails, naming the test and the file, where the file holds no such test, or
one that did not pass.
"""

import sys
import xml.etree.ElementTree as ElementTree


def main():
    junit, test = sys.argv[1:]
    statuses = [case.get("status") for case in ElementTree.parse(junit).iter("testcase") if case.get("name") == test]
    if statuses != ["run"]:
        return f"FAILED: {junit} records {test} as {statuses or 'not there'}, not as run and passed"
    print(f"{junit} records {test} as run and passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
