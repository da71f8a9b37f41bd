#!/usr/bin/env python3
"""Reads the project's Markdown as GitHub renders it, through cmark-gfm.

usage: check-docs.py check FILE...   fails on a code fence that is never
                                     closed, a heading or a link that a code
                                     block swallows, and a link to a heading
                                     or a file that is not there
       check-docs.py shell FILE [PART...]
                                     writes FILE's sh blocks, or the PARTs
                                     in their order, as one script that
                                     stops at the first failing command and
                                     names it; a PART is a HEADING (the sh
                                     blocks under it), HEADING@B (the Bth of
                                     them, from 1) or HEADING@B:N,M (its
                                     commands N and M, from 1); fails on a
                                     PART that names none
       check-docs.py parts FILE      lists FILE's sh blocks, each as the
                                     PART that names it alone
                                     (HEADING@B) and its first line, a tab
                                     between them; fails where there is none
       check-docs.py printed FILE HEADING EXPECTED
                                     fails unless the first text block under
                                     the heading is EXPECTED's lines
       check-docs.py selects PROGRAM FILE...
                                     fails on a --gtest_filter pattern that
                                     selects no case of the GoogleTest
                                     PROGRAM
       check-docs.py proof FILE      shows that check and shell find what
                                     they are for: FILE with its last
                                     fence broken fails the check, and a
                                     failing command, the first step of an
                                     && chain too, stops the script
"""

import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

NS = "{http://commonmark.org/xml/1.0}"
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
BARE_FENCE = re.compile(r"^ *(`{3,}|~{3,})\s*$")
HEADING = re.compile(r"^ {0,3}#{1,6}\s")
LINK = re.compile(r"\[[^\]]+\]\([^)\s]+\)")
FILTER = re.compile(r"--gtest_filter=['\"]?([^'\"\s`]+)")


def rendered(path):
    """The document tree that cmark-gfm makes of the file."""
    xml = subprocess.run(["cmark-gfm", "--sourcepos", "-t", "xml", path],
                         check=True, capture_output=True).stdout
    return ElementTree.fromstring(xml)


def lines_of(node):
    """The first and the last line of the source that a node stands for."""
    start, end = node.get("sourcepos").split("-")
    return int(start.split(":")[0]), int(end.split(":")[0])


def text_of(node):
    return "".join(part.text or "" for part in node.iter() if part.tag in (NS + "text", NS + "code"))


def slug(title):
    """The anchor that GitHub gives a heading."""
    kept = "".join(c for c in title.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def anchors(path):
    return {slug(text_of(heading)) for heading in rendered(path).iter(NS + "heading")}


# Fences for a POSIX shell other than sh, which CI would not run.
OTHER_SHELLS = {"bash", "shell", "zsh", "console", "shell-session", "sh-session"}


def check(path):
    """The faults found in one file, each with its line."""
    source = open(path, encoding="utf-8").read().split("\n")
    tree = rendered(path)
    faults = []
    blocks = [lines_of(block) for block in tree.iter(NS + "code_block")]

    # Every code block is fenced, and ends on a fence of its own: one that
    # does not runs on to the end of the file and swallows all after it.
    for first, last in blocks:
        if not FENCE.match(source[first - 1]):
            faults.append(f"{path}:{first}: a code block without a fence: text indented by four spaces?")
        elif first == last or not BARE_FENCE.match(source[last - 1]):
            faults.append(f"{path}:{first}: this code fence is never closed: the block runs to line {last}")

    # What reads as a heading or a link in the source, outside its fences,
    # must not have become code.
    inside = False
    for number, line in enumerate(source, 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if inside or not (HEADING.match(line) or LINK.search(line.replace("`", ""))):
            continue
        if any(first <= number <= last for first, last in blocks):
            faults.append(f"{path}:{number}: a code block swallows this heading or link: {line.strip()}")

    # CI runs the sh blocks as written, and no block for another POSIX
    # shell: one fenced so would never run.
    for block in tree.iter(NS + "code_block"):
        if block.get("info") in OTHER_SHELLS:
            faults.append(f"{path}:{lines_of(block)[0]}: a {block.get('info')} block, which CI never runs: "
                          "fence it sh")

    own = anchors(path)
    folder = os.path.dirname(path)
    for link in tree.iter(NS + "link"):
        target = link.get("destination")
        if re.match(r"^[a-z]+:", target):
            continue
        name, _, fragment = target.partition("#")
        other = os.path.join(folder, name) if name else path
        if name and not os.path.exists(other):
            faults.append(f"{path}: the link to {target} names no file")
        elif fragment and fragment not in (anchors(other) if name else own):
            faults.append(f"{path}: the link to {target} names no heading")
    return faults


def commands(text):
    """The block's complete commands, each as the number of its first line
    in the block and its lines: bash itself tells where one ends."""
    pending = []
    start = 0
    for number, line in enumerate(text.splitlines()):
        if not pending:
            start = number
        pending.append(line)
        code = "\n".join(pending)
        if line.rstrip().endswith(("\\", "&&", "||", "|")):
            continue
        if subprocess.run(["bash", "-n"], input=code, text=True, capture_output=True).returncode == 0:
            if any(part.strip() and not part.strip().startswith("#") for part in pending):
                yield start, code
            pending = []
    if pending:
        raise SystemExit(f"a command never ends: {pending[0]}")


def code_blocks(path):
    """Each code block of the file, with the heading that it stands under."""
    under = None
    for node in rendered(path).iter():
        if node.tag == NS + "heading":
            under = text_of(node)
        if node.tag == NS + "code_block":
            yield under, node


def guarded(path, first, offset, command):
    """The command as a script's step that stops the script where it fails,
    the first step of an && chain included, which set -e lets pass, and
    names the command: its file and line, and its first line, on standard
    error and in the file MAIN6_CI_FAILED, where that is set."""
    where = f"{path}:{first + 1 + offset}: {command.splitlines()[0]}"
    failed = shlex.quote(f"FAILED: {where}")
    # Noted too where the caller keeps a record of failures.
    return ("{ " + command + "\n} || { status=$?; echo " + failed + " >&2; " +
            '[ -z "${MAIN6_CI_FAILED:-}" ] || echo ' + failed + ' >>"$MAIN6_CI_FAILED"; exit $status; }')


def sh_blocks(path):
    """The file's sh blocks, each with its heading, its first line and its
    commands."""
    for under, block in code_blocks(path):
        if block.get("info") == "sh":
            yield under, lines_of(block)[0], list(commands(block.text or ""))


def part_of(path, part):
    """The script's steps for one PART: a heading, the Bth sh block under
    it (HEADING@B), or some of that block's commands (HEADING@B:N,M)."""
    heading, _, rest = part.partition("@")
    number, _, wanted = rest.partition(":")
    under = [block for block in sh_blocks(path) if block[0] == heading]
    if number:
        if not number.isdigit() or not 1 <= int(number) <= len(under):
            raise SystemExit(f"{path} has {len(under)} sh blocks under \"{heading}\", not {number}")
        under = [under[int(number) - 1]]
    if not under:
        raise SystemExit(f"{path} has no sh block under \"{heading}\"")
    steps = []
    for _, first, found in under:
        chosen = [int(n) for n in wanted.split(",")] if wanted else range(1, len(found) + 1)
        if any(n < 1 or n > len(found) for n in chosen):
            raise SystemExit(f"the sh block at {path}:{first} has {len(found)} commands, not {wanted}")
        steps.append(f"echo '==> {path}:{first}{f', commands {wanted}' if wanted else ''}' >&2")
        steps += [guarded(path, first, *found[n - 1]) for n in chosen]
    return steps


def parts(path):
    """Each sh block of the file as the PART that names it alone, and its
    first line. A file without such a block has nothing to list, and
    fails."""
    count = {}
    for under, first, _ in sh_blocks(path):
        count[under] = count.get(under, 0) + 1
        yield f"{under}@{count[under]}", first
    if not count:
        raise SystemExit(f"{path} has no sh block")


def shell(path, wanted):
    """The file's sh blocks, or the wanted parts of it, as one script, each
    block shown before it runs, each command stopping it where it fails. A
    file without such a block has nothing to run, and fails."""
    script = ["set -euo pipefail"]
    if wanted:
        for part in wanted:
            script += part_of(path, part)
    else:
        for _, first, found in sh_blocks(path):
            script.append(f"echo '==> {path}:{first}' >&2")
            script += [guarded(path, first, *command) for command in found]
    if len(script) == 1:
        raise SystemExit(f"{path} has no sh block")
    return "\n".join(script) + "\n"


def printed(path, heading, expected):
    """Why the first text block under the heading is not the expected
    lines, or nothing."""
    for under, block in code_blocks(path):
        if block.get("info") == "text" and under == heading:
            wanted = open(expected, encoding="utf-8").read()
            if block.text != wanted:
                # The file is what the program writes, which the tests hold
                # it to; the README's block is to follow it.
                change = difflib.unified_diff(block.text.splitlines(), wanted.splitlines(),
                                              f"{path}, under \"{heading}\"", expected, lineterm="")
                return (f"{path}: change the text block under \"{heading}\" to the lines of {expected}, "
                        "which the program writes; from the block to them:\n" + "\n".join(change))
            print(f"{path}: the text block under \"{heading}\" is {expected}, "
                  f"{len(wanted.splitlines())} lines")
            return None
    return f"{path} has no text block under \"{heading}\""


def selects(program, paths):
    """The --gtest_filter patterns in the files that select no case."""
    patterns = [pattern for path in paths for pattern in FILTER.findall(open(path, encoding="utf-8").read())]
    if not patterns:
        return [f"{', '.join(paths)} name no --gtest_filter"]
    missed = []
    for pattern in patterns:
        listing = subprocess.run([program, "--gtest_list_tests", f"--gtest_filter={pattern}"],
                                 check=True, capture_output=True, text=True).stdout
        count = sum(1 for line in listing.splitlines() if line.startswith("  "))
        if count == 0:
            missed.append(f"--gtest_filter={pattern} selects no case")
        else:
            print(f"--gtest_filter={pattern} selects {count} cases")
    return missed


def proof(path):
    """The faults that check and shell failed to find, none when both work."""
    missed = []
    with tempfile.TemporaryDirectory() as folder:
        lines = open(path, encoding="utf-8").read().split("\n")
        closing = [i for i, line in enumerate(lines) if BARE_FENCE.match(line)]
        if not closing:
            return [f"{path} has no closing fence to break"]
        # As in "``` One case", which swallows all that follows.
        lines[closing[-1]] += " One case"
        broken = os.path.join(folder, os.path.basename(path))
        open(broken, "w", encoding="utf-8").write("\n".join(lines))
        if not any("never closed" in fault for fault in check(broken)):
            missed.append(f"{path} with its last fence broken passes the check")
        other_shell = os.path.join(folder, "other-shell.md")
        open(other_shell, "w", encoding="utf-8").write("```bash\ntrue\n```\n")
        if not check(other_shell):
            missed.append("a bash block, which nothing runs, passes the check")
        for failing in ("false", "false && true", "cd /nonexistent && true"):
            block = os.path.join(folder, "failing.md")
            open(block, "w", encoding="utf-8").write(f"```sh\ntrue\n{failing}\necho went on\n```\n")
            ran = subprocess.run(["bash"], input=shell(block, []), text=True, capture_output=True)
            if ran.returncode == 0 or "went on" in ran.stdout:
                missed.append(f"'{failing}' in a block does not stop the blocks")
            else:
                print(f"'{failing}' stops the blocks")
    return missed


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "shell", "parts", "printed", "selects", "proof"):
        sys.exit(__doc__)
    command, paths = sys.argv[1], sys.argv[2:]
    if command == "check":
        faults = [fault for path in paths for fault in check(path)]
        for fault in faults:
            print(fault, file=sys.stderr)
        if faults:
            return 1
        print(f"{', '.join(paths)}: every fence closed, no block for another shell, no heading or link in code, "
              "every link found")
    elif command == "shell":
        sys.stdout.write(shell(paths[0], paths[1:]))
    elif command == "parts":
        for part, first in parts(paths[0]):
            print(f"{part}\t{first}")
    elif command == "printed":
        if len(paths) != 3:
            sys.exit(__doc__)
        fault = printed(*paths)
        if fault:
            print(fault, file=sys.stderr)
            return 1
    elif command == "selects":
        missed = selects(paths[0], paths[1:])
        for fault in missed:
            print(fault, file=sys.stderr)
        if missed:
            return 1
    else:
        missed = proof(paths[0])
        for fault in missed:
            print(fault, file=sys.stderr)
        if missed:
            return 1
        print(f"{paths[0]} with its last fence broken fails the check")
    return 0


if __name__ == "__main__":
    sys.exit(main())
