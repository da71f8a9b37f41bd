#!/usr/bin/env python3
"""Reads the project's Markdown as GitHub renders it, through cmark-gfm.

usage: check-docs.py check FILE...       fails on a fault of the files' code blocks or links
       check-docs.py shell FILE [PART...]
                                         writes FILE's sh blocks, or its PARTs, as one script
       check-docs.py ran RECORDS FILE [PART...]
                                         fails on a block that no gate ran whole and passed
       check-docs.py printed FILE HEADING EXPECTED
                                         fails unless HEADING's text block is EXPECTED's
       check-docs.py selects PROGRAM FILE...
                                         fails on a --gtest_filter that selects no case
       check-docs.py proof FILE          shows that check and shell find what they are for

A PART is a HEADING (the sh blocks under it), HEADING@B (the Bth of them,
from 1) or HEADING@B:N,M (its lines N and M, from 1). Each command's
function below (unran for ran) says what it does and what it fails on.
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


# Fences for a shell other than sh, which CI would not run: POSIX shells,
# and Windows' own, whose commands go in the text.
OTHER_SHELLS = {"bash", "shell", "zsh", "console", "shell-session", "sh-session", "bat", "batch", "cmd",
                "powershell", "ps1", "pwsh"}


# Commands that fail in some way that errexit alone lets by, or not, each
# with whether its block must pass; and blocks that must pass.
FAILING = [(command, False) for command in (
    "false", "false && true", "cd /nonexistent && true", "false || true", "false; true", "false &",
    "false | cat", "(false; true)", "x=$(false; true)", "(cd /nonexistent && true)", "(sh -c 'exit 3' && true)")]
SOUND = ["true && echo ok | cat", "sleep 0.1 & true", "(cd / && true)", "x=$(true) && echo \"$x\""]


def check(path):
    """The faults found in one file, each with its line: a code block that
    is not fenced or whose fence never closes, as where text follows its
    closing fence; a block for a shell other than sh; a link to a heading
    or a file that is not there."""
    source = open(path, encoding="utf-8").read().split("\n")
    tree = rendered(path)
    faults = []
    blocks = [lines_of(block) for block in tree.iter(NS + "code_block")]

    # Every code block is fenced, and ends on a fence of its own. A fence
    # of its kind with text after it closes nothing: the block runs on,
    # over headings and text, to the next such fence or the file's end.
    for first, last in blocks:
        opening = FENCE.match(source[first - 1])
        stray = [n for n in range(first + 1, last)
                 if opening and (inner := FENCE.match(source[n - 1])) and inner[1].startswith(opening[1])]
        if not opening:
            faults.append(f"{path}:{first}: a code block without a fence: text indented by four spaces?")
        elif stray:
            faults.append(f"{path}:{stray[0]}: this fence closes nothing, for the text after it: the code block "
                          f"of line {first} runs on to line {last}")
        elif first == last or not BARE_FENCE.match(source[last - 1]):
            faults.append(f"{path}:{first}: this code fence is never closed: the block runs to line {last}")

    # CI runs the sh blocks as written, and no block for another shell:
    # one fenced so would never run.
    for block in tree.iter(NS + "code_block"):
        if block.get("info") in OTHER_SHELLS:
            faults.append(f"{path}:{lines_of(block)[0]}: a {block.get('info')} block, which CI never runs: "
                          "fence it sh, or give a Windows command in the text")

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


def code_blocks(path):
    """Each code block of the file, with the heading that it stands under."""
    under = None
    for node in rendered(path).iter():
        if node.tag == NS + "heading":
            under = text_of(node)
        if node.tag == NS + "code_block":
            yield under, node


def sh_blocks(path):
    """The file's sh blocks, each with its heading, its fence's line and
    its closing fence's line."""
    for under, block in code_blocks(path):
        if block.get("info") == "sh":
            yield (under, *lines_of(block))


def part_of(path, part):
    """The blocks of one PART, each as its fence's line, its closing
    fence's line, what it is named in the record, and the lines of the
    file that it runs; fails on a PART that names none."""
    heading, _, rest = part.partition("@")
    number, _, wanted = rest.partition(":")
    under = [block for block in sh_blocks(path) if block[0] == heading]
    if number:
        if not number.isdigit() or not 1 <= int(number) <= len(under):
            raise SystemExit(f"{path} has {len(under)} sh blocks under \"{heading}\", not {number}")
        under = [under[int(number) - 1]]
    if not under:
        raise SystemExit(f"{path} has no sh block under \"{heading}\"")
    for _, first, last in under:
        chosen = [int(n) for n in wanted.split(",")] if wanted else range(1, last - first)
        if any(n < 1 or n >= last - first for n in chosen):
            raise SystemExit(f"the sh block at {path}:{first} has {last - first - 1} lines, not {wanted}")
        yield first, last, f"{path}:{first}{f', lines {wanted}' if wanted else ''}", [first + n for n in chosen]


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


# What a script of blocks starts with. Every command of a block must pass,
# one behind ||, ; or & too, which errexit lets by: the DEBUG trap sees
# each command's status before the next one runs, in every subshell too
# (functrace), the ERR trap the one that errexit stops at, and the block's
# end each one that it sent to the background. The process where a command
# failed says so, naming its file and line, and notes it in the file
# MAIN6_CI_FAILED, and the script each block's outcome in MAIN6_CI_BLOCKS,
# where those are set. Each block follows at its own line of the file,
# offset lines further down.
RUNNER = r"""set -Eeuo pipefail -o functrace
# What a subshell that has said why it failed exits with, so that the
# shells above it only pass the failure on.
said=223
note() { if [ -n "${MAIN6_CI_BLOCKS:-}" ]; then printf '%s\t%s\n' "$block" "$1" >>"$MAIN6_CI_BLOCKS"; fi; }
failed() {
    trap - DEBUG ERR EXIT
    if (($1 != said)); then
        local what=$3
        # A pipeline is named by its last command; its statuses say which failed.
        [[ ${4:-0} != *" "* ]] || what="the pipeline that ends in $3, its commands' statuses $4"
        local why="FAILED: $block_file:$(($2 - offset)): $what (exit $1)"
        echo "$why" >&2
        if [ -n "${MAIN6_CI_FAILED:-}" ]; then echo "$why" >>"$MAIN6_CI_FAILED"; fi
    fi
    ((BASHPID != $$)) || { note failed && exit 1; }
    exit "$said"
}
# Before each command of a block, with the status of the one before it;
# in a subshell, which has no trap on exit of its own, the first time.
stepped() {
    ((offset != 0 && $2 > offset)) || return 0
    (($1 == 0)) || failed "$1" "$line" "$command" "$4"
    [[ ${!:-} == "$last" ]] || { last=$! && pids+=("$!") && sent+=("$line $command &"); }
    line=$2 command=$3
    if ((BASHPID != $$)) && [[ $subshell != "$BASHPID" ]]; then
        subshell=$BASHPID
        trap 'status=$?; ((status == 0)) || failed "$status" "$line" "$command"' EXIT
    fi
}
# A block's end, once all that it sent to the background has ended.
ended() {
    local i
    for i in "${!pids[@]}"; do
        wait "${pids[i]}" || failed $? "${sent[i]%% *}" "${sent[i]#* }"
    done
    pids=() sent=()
    note passed
}
block= command= line=0 last= pids=() sent=() offset=0 subshell=
trap 'failed $? $LINENO "$BASH_COMMAND" "${PIPESTATUS[*]}"' ERR
trap 'stepped $? $LINENO "$BASH_COMMAND" "${PIPESTATUS[*]}"' DEBUG
"""


def shell(path, wanted):
    """The file's sh blocks, or the wanted parts of it in the file's order,
    as one script (RUNNER): each block as it stands, at its own line, shown
    before it runs. A file without such a block has nothing to run, and
    fails."""
    if wanted:
        chosen = [block for part in wanted for block in part_of(path, part)]
    else:
        chosen = [(first, last, f"{path}:{first}", range(first + 1, last)) for _, first, last in sh_blocks(path)]
    if not chosen:
        raise SystemExit(f"{path} has no sh block")
    if any(later[0] <= earlier[1] for earlier, later in zip(chosen, chosen[1:])):
        raise SystemExit(f"the parts of {path} must come in the file's order, each once: {' '.join(wanted)}")
    source = open(path, encoding="utf-8").read().split("\n")
    script = [""] * len(source)
    for first, last, name, lines in chosen:
        script[first - 1] = f"block={shlex.quote(name)} && echo {shlex.quote('==> ' + name)} >&2"
        for number in lines:
            script[number - 1] = source[number - 1]
        script[last - 1] = "ended"
    return RUNNER + f"block_file={shlex.quote(path)}\noffset=$LINENO\n" + "\n".join(script) + "\n"


def unran(records, path, wanted):
    """The sh blocks of the file, or of the wanted parts of it, that no
    record has as run whole and passed, each with what the records say of
    it. The records are one gate's record of the blocks it ran (shell's
    MAIN6_CI_BLOCKS), named for the gate, or a folder of them."""
    one = not os.path.isdir(records)
    files = [records] if one else [os.path.join(records, gate) for gate in sorted(os.listdir(records))]
    outcomes = {}
    for file in filter(os.path.exists, files):
        with open(file, encoding="utf-8") as record:
            for line in record.read().splitlines():
                block, _, outcome = line.partition("\t")
                outcomes.setdefault(block, []).append((os.path.basename(file), outcome))
    chosen = {block[0] for part in wanted for block in part_of(path, part)}
    who = f"the {os.path.basename(records)} gate" if one else "any gate of this run"
    faults = []
    for part, first in parts(path):
        if wanted and first not in chosen:
            continue
        seen = outcomes.get(f"{path}:{first}", [])
        by = sorted({gate for gate, outcome in seen if outcome == "passed"})
        if by:
            print(f"{path}:{first}, {part}: run whole and passed by the {' and '.join(by)} gate")
        else:
            said = "; ".join(f"{outcome} in the {gate} gate" for gate, outcome in seen) or "in no record"
            faults.append(f"FAILED: {path}:{first}, {part}: not run whole and passed by {who} ({said})")
    return faults


def printed(path, heading, expected):
    """Why the first text block under the heading is not the expected
    file's lines, if it is not."""
    for under, block in code_blocks(path):
        if block.get("info") == "text" and under == heading:
            wanted = open(expected, encoding="utf-8").read()
            if block.text != wanted:
                # The file is what the program writes, which the tests hold
                # it to; the README's block is to follow it.
                change = difflib.unified_diff(block.text.splitlines(), wanted.splitlines(),
                                              f"{path}, under \"{heading}\"", expected, lineterm="")
                return [f"{path}: change the text block under \"{heading}\" to the lines of {expected}, "
                        "which the program writes; from the block to them:\n" + "\n".join(change)]
            print(f"{path}: the text block under \"{heading}\" is {expected}, "
                  f"{len(wanted.splitlines())} lines")
            return []
    return [f"{path} has no text block under \"{heading}\""]


def selects(program, paths):
    """The --gtest_filter patterns in the files that select no case of the
    GoogleTest program."""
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
    """The faults that check and shell failed to find, none when both
    work: the file with its last fence broken must fail the check, a
    command that fails in any way must stop its block and be named, and a
    block of commands that pass must pass."""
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
        stray = f"{broken}:{closing[-1] + 1}: this fence closes nothing"
        if not any(fault.startswith(stray) for fault in check(broken)):
            missed.append(f"{path} with its last fence broken passes the check")
        for shell_name in ("bash", "bat"):
            other_shell = os.path.join(folder, "other-shell.md")
            open(other_shell, "w", encoding="utf-8").write(f"```{shell_name}\ntrue\n```\n")
            if not check(other_shell):
                missed.append(f"a {shell_name} block, which nothing runs, passes the check")
        # Each failing command must stop its block, named by its line,
        # whatever follows it; a block of commands that pass must pass, and
        # be recorded so.
        for failing, passes in FAILING + [(sound, True) for sound in SOUND]:
            block = os.path.join(folder, "block.md")
            records = os.path.join(folder, "blocks.tsv")
            open(block, "w", encoding="utf-8").write(f"```sh\ntrue\n{failing}\necho went on\n```\n")
            ran = subprocess.run(["bash"], input=shell(block, []), text=True, capture_output=True,
                                 env=dict(os.environ, MAIN6_CI_BLOCKS=records, MAIN6_CI_FAILED=""))
            record = open(records, encoding="utf-8").read() if os.path.exists(records) else ""
            os.remove(records) if os.path.exists(records) else None
            if passes and (ran.returncode != 0 or record != f"{block}:1\tpassed\n"):
                missed.append(f"the block '{failing}' fails, or is not recorded as passed: {ran.stderr.strip()}")
            elif not passes and (ran.returncode == 0 or ("went on" in ran.stdout) != failing.endswith("&") or
                                 f"FAILED: {block}:3:" not in ran.stderr or "\tfailed" not in record or
                                 ("exit 3" in failing and "(exit 3)" not in ran.stderr)):
                missed.append(f"'{failing}' in a block does not stop it, naming its line 3 and status and noting "
                              "it failed")
            else:
                print(f"'{failing}' {'passes' if passes else 'stops its block at its line'}")
    return missed


def main():
    # Each command, and how many arguments it needs at least.
    needs = {"check": 1, "shell": 1, "ran": 2, "printed": 3, "selects": 2, "proof": 1}
    command, paths = (sys.argv + [""])[1], sys.argv[2:]
    if len(paths) < needs.get(command, len(paths) + 1):
        sys.exit(__doc__)
    if command == "shell":
        sys.stdout.write(shell(paths[0], paths[1:]))
        return 0
    if command == "check":
        faults = [fault for path in paths for fault in check(path)]
        if not faults:
            print(f"{', '.join(paths)}: every fence closed, no block for another shell, every link "
                  "found")
    elif command == "ran":
        faults = unran(paths[0], paths[1], paths[2:])
        # Where a CI gate keeps a record of its failures, which it shows.
        if faults and os.environ.get("MAIN6_CI_FAILED"):
            with open(os.environ["MAIN6_CI_FAILED"], "a", encoding="utf-8") as noted:
                noted.write("".join(fault + "\n" for fault in faults))
    elif command == "printed":
        faults = printed(*paths[:3])
    elif command == "selects":
        faults = selects(paths[0], paths[1:])
    else:
        faults = proof(paths[0])
        if not faults:
            print(f"{paths[0]} with its last fence broken fails the check")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
