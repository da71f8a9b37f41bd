#!/usr/bin/env python3
"""What a failed gate shows: why it failed, from the records that its run
wrote, not from the end of its log.

usage: failures.py SINCE NOTED FOLDER...

Prints each test that failed in a CTest run since SINCE (seconds since
1970), as the JUnit file of that run under a FOLDER has it, with the end
of its own output, and for one that CTest stopped at its time limit, that
limit and the setting that scales it, as the build tree's CTest lists the
test; then each failure that the gate's commands noted in the file NOTED
(a command that failed, a check that failed, naming it).
Exits 1 where it found neither, so that the gate shows its log's end
instead.
"""

import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

# Where a minimal Debian keeps the system, which holds no run of ours.
SYSTEM = {"proc", "sys", "dev", "usr", "lib", "lib64", "bin", "sbin", "etc", "var", "boot", "run"}
# The end of a failed test's output that is shown; its JUnit file has all.
SHOWN_LINES = 60


def junit_files(folders, since):
    for folder in folders:
        for path, dirs, files in os.walk(folder):
            dirs[:] = [name for name in dirs if name not in SYSTEM and name not in (".git", "CMakeFiles")]
            if "junit.xml" in files:
                file = os.path.join(path, "junit.xml")
                if os.path.getmtime(file) >= since:
                    yield file


def limits(build):
    """Each test's time limit and the setting that scaled it, as the build
    tree's CTest lists them, by the test's name."""
    try:
        # The listing lists the cases by running the suite: 600 s is many
        # times what that takes, times MAIN6_TIME_SCALE.
        listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                                timeout=600 * int(os.environ.get("MAIN6_TIME_SCALE") or 1), check=True)
        tests = json.loads(listed.stdout)["tests"]
    except (OSError, subprocess.SubprocessError, ValueError, KeyError):
        return {}
    found = {}
    for test in tests:
        properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
        scale = next((variable.split("=", 1)[1] for variable in properties.get("ENVIRONMENT", [])
                      if variable.startswith("MAIN6_TIME_SCALE=")), "1")
        if "TIMEOUT" in properties:
            found[test["name"]] = (float(properties["TIMEOUT"]), scale)
    return found


def failed_tests(file):
    try:
        suite = ET.parse(file).getroot()
    except ET.ParseError as error:
        yield f"--- {file} cannot be read: {error}", []
        return
    failed = [case for case in suite.iter("testcase") if case.get("status") == "fail"]
    limit_of = limits(os.path.dirname(file)) if failed else {}
    for case in failed:
        failure = case.find("failure")
        why = (failure.get("message") if failure is not None else "") or "failed"
        lines = (case.findtext("system-out") or "").splitlines()
        took = float(case.get("time") or 0)
        limit, scale = limit_of.get(case.get("name"), (None, None))
        # CTest's JUnit file does not say that it stopped a test: one that
        # ran as long as its limit was.
        if limit is not None and took >= limit:
            lines.append(f"CTest stopped it at its time limit of {limit:g} s, after {took:.1f} s. On a slow or "
                         f"busy machine, set MAIN6_TIME_SCALE to more than {scale} as the build is "
                         "configured, to give every time limit that many times as long.")
        yield f"--- failed test {case.get('name')} ({why}), in {file}:", lines


def main():
    since, noted, folders = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
    found = False
    for file in junit_files(folders, since):
        for heading, lines in failed_tests(file):
            found = True
            print(heading)
            if len(lines) > SHOWN_LINES:
                print(f"    ... {len(lines) - SHOWN_LINES} lines before, in that file")
            for line in lines[-SHOWN_LINES:]:
                print("    " + line)
    if os.path.exists(noted):
        with open(noted, encoding="utf-8", errors="replace") as record:
            failures = record.read().splitlines()
        if failures:
            found = True
            print("--- what failed, as the gate's commands noted it:")
            print("\n".join(failures))
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
