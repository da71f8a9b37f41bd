#!/usr/bin/env python3
"""Runs the Windows test package as a user in another display language
gets it: unpacked into a folder whose name no ANSI code page can spell,
short in letters and over 280 bytes in UTF-8, as a OneDrive folder in
Japanese can be, in a new Wine prefix that speaks the language. The suite
must pass there and write a sound report; the prefix must prompt otherwise
than it does in C.UTF-8, or the run would prove nothing of the language.

usage: package_language.py LANGUAGE RECORD UNPACK SESSION WINE64 WINESERVER

RECORD is the package step's package-check.json, from which the test
package is the one whose run passed cases; UNPACK is unpack-archive.py and
SESSION wine_session.sh, which start and end the prefix's session. The
rest of Wine's environment (WINEDEBUG, ...) is the one of every Wine run,
the build's WINE_ENVIRONMENT, which CTest sets.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as tree


def fail(why):
    raise SystemExit(f"FAILED: {why}")


def generated(language):
    """Whether the system has the locale, as `locale -a` spells it."""
    spelt = language.lower().replace("utf-8", "utf8")
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=True).stdout.split()
    return spelt in (name.lower() for name in names)


def test_package(record):
    try:
        with open(record, encoding="utf-8") as file:
            entries = json.load(file)
    except OSError as error:
        fail(f"no record of a package step: {error}; run the package step first (cpack --preset windows)")
    suites = [entry for entry in entries if entry["passed"] > 0]
    if len(suites) != 1:
        fail(f"{record} names {len(suites)} packages whose run passed cases, not one test package")
    return os.path.join(os.path.dirname(record), suites[0]["package"]), suites[0]["program"]


def pause_prompt(environment):
    run = subprocess.run([environment["WINE64"], "cmd", "/c", "pause"], env=environment,
                         stdin=subprocess.DEVNULL, capture_output=True)
    return run.stdout.decode(errors="replace").strip()


def main():
    if len(sys.argv) != 7:
        raise SystemExit(__doc__.strip())
    language, record, unpack, session, wine64, wineserver = sys.argv[1:]
    if not generated(language):
        fail(f"the locale {language} is not generated here; bash .ci/run windows-languages generates "
             f"the languages of cases/languages.txt, as root or with sudo")
    package, suite = test_package(record)
    top = os.path.basename(package).removesuffix(".zip")

    scratch = tempfile.mkdtemp(prefix="main6-language-")
    environment = dict(os.environ, LC_ALL=language, WINEPREFIX=os.path.join(scratch, "prefix"), WINE64=wine64)
    started = False
    try:
        unpacked = os.path.join(scratch, "用户 😀 Zoë", "文書" * 24, "ドキュメント" * 8)
        os.makedirs(unpacked)
        subprocess.run([sys.executable, unpack, package, unpacked], check=True)
        subprocess.run(["sh", session, "start", os.path.join(scratch, "session.log"), wineserver, wine64],
                       env=environment, check=True)
        started = True
        prompt = pause_prompt(environment)
        own = pause_prompt(dict(environment, LC_ALL="C.UTF-8"))
        if not prompt or not own or prompt == own:
            fail(f"Wine does not speak {language}: its pause says {prompt!r} there and {own!r} in C.UTF-8")
        folder = os.path.join(unpacked, top)
        run = subprocess.run([wine64, suite, "--gtest_output=xml:report.xml"], cwd=folder, env=environment,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            sys.stdout.buffer.write(run.stdout + run.stderr)
            fail(f"the test package exits {run.returncode} in {language}")
        report = tree.parse(os.path.join(folder, "report.xml")).getroot()
        cases, failures = int(report.get("tests", "0")), int(report.get("failures", "1"))
        if cases == 0 or failures != 0:
            fail(f"the report in {folder} has {cases} cases and {failures} failures")
        print(f"{os.path.basename(package)} in {language}: {cases} cases passed, the report written in a "
              f"folder of {len(folder.encode())} bytes; Wine's pause says {prompt!r}, in C.UTF-8 {own!r}")
    finally:
        if started:
            subprocess.run(["sh", session, "end", wineserver], env=environment, check=False)
        # A prefix is some 700 MB.
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
