#!/usr/bin/env python3
"""Whether tests ran and passed, as the JUnit file of their CTest run
records it.

usage: ran.py JUNIT TEST         whether that file records the test as run
                                 and passed
       ran.py WORKFLOW SINCE     whether the workflow of that name ran
                                 whole since SINCE (seconds since 1970):
                                 whether the JUnit file of its last test
                                 step, written since, records as run and
                                 passed every test that CTest lists for
                                 that step

Fails, naming what it did not find, where it finds otherwise.
"""

import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def statuses(junit):
    return {case.get("name"): case.get("status") for case in ElementTree.parse(junit).iter("testcase")}


def test_ran(junit, test):
    status = statuses(junit).get(test)
    if status != "run":
        return f"FAILED: {junit} records {test} as {status or 'not there'}, not as run and passed"
    print(f"{junit} records {test} as run and passed")
    return 0


def workflow_ran(workflow, since):
    with open("CMakePresets.json", encoding="utf-8") as file:
        presets = json.load(file)
    steps = next((preset["steps"] for preset in presets["workflowPresets"] if preset["name"] == workflow), None)
    if steps is None:
        return f"CMakePresets.json has no workflow {workflow}"
    step = [step["name"] for step in steps if step["type"] == "test"][-1]
    configure = next(preset["configurePreset"] for preset in presets["testPresets"] if preset["name"] == step)
    # Every configure preset builds in build/NAME, where CTest writes the
    # file.
    junit = os.path.join("build", configure, "junit.xml")
    if not os.path.exists(junit) or os.path.getmtime(junit) < since:
        return f"{junit} was not written since the gate started: the {workflow} workflow has not run"
    recorded = statuses(junit)
    # The listing writes a JUnit file of no test, elsewhere than over the
    # one read here.
    with tempfile.TemporaryDirectory() as folder:
        listed = subprocess.run(["ctest", "--preset", step, "--show-only=json-v1", "--output-junit",
                                 os.path.join(folder, "junit.xml")], capture_output=True, text=True,
                                check=True).stdout
    wanted = [test["name"] for test in json.loads(listed)["tests"]]
    missing = [test for test in wanted if recorded.get(test) != "run"]
    if not wanted or missing:
        return f"{junit} records {len(missing) or 'no'} of the {len(wanted)} tests of {step} as not passed, as " \
            f"{', '.join(missing[:3])}: the {workflow} workflow has not run whole"
    print(f"{junit} records all {len(wanted)} tests of the {workflow} workflow's last step, {step}, as passed "
          "since the gate started")
    return 0


def main():
    if len(sys.argv) != 3:
        return __doc__.strip()
    first, second = sys.argv[1:]
    if first.endswith(".xml"):
        return test_ran(first, second)
    return workflow_ran(first, float(second))


if __name__ == "__main__":
    sys.exit(main())
