#!/usr/bin/env python3
"""Runs main1 in a console, the way a user who double-clicks the program sees
it: on a pseudo-terminal, under Wine. The pause's prompt, in whatever
language the system speaks, must follow the trace, the program must still be
waiting a second later, and a key must end it with status 0 at once. What the
prompt reads is learnt first from the pause alone, in the same console. Every
wait is bounded, times MAIN6_TIME_SCALE (a whole number, 1 where it is not
set), and each process and all it started are ended when its part of the
test ends.

usage: console_pause.py TRACE-FILE DRIVER...
  TRACE-FILE  what test01 writes before the pause
  DRIVER...   the scenario driver under its emulator
"""

import os
import pty
import re
import select
import signal
import sys
import time

SCALE_VARIABLE = "MAIN6_TIME_SCALE"
SCALE = int(os.environ.get(SCALE_VARIABLE) or 1)


def limit(seconds):
    """A time limit of `seconds` on an idle machine, scaled."""
    return seconds * SCALE


def stopped(what, seconds):
    """What a user is told of a step stopped at its limit."""
    return (f"{what} within {limit(seconds)} s, its time limit. On a slow or busy machine, set "
            f"{SCALE_VARIABLE} to more than {SCALE} to give every time limit that many times as long")


def screen_text(raw):
    """What the console shows: Wine's console writes spaces as cursor moves
    and wraps each character in cursor on and off sequences."""
    text = raw.decode("utf-8", "replace")
    text = re.sub(r"\x1b\[(\d*)C", lambda move: " " * int(move.group(1) or 1), text)
    text = re.sub(r"\x1b\][^\x07]*\x07", "", text)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)
    return text.replace("\r", "")


class Console:
    def __init__(self, command):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        self.raw = b""
        self.status = None

    def read(self, seconds, until=lambda text: False):
        """Reads what appears for up to `seconds`, or until `until` holds."""
        deadline = time.monotonic() + seconds
        while not until(screen_text(self.raw)) and time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # the terminal's other side has closed
                chunk = b""
            if not chunk:
                break
            self.raw += chunk
        return screen_text(self.raw)

    def watch(self, seconds):
        """Reads for `seconds` in full, even when the terminal closes sooner:
        Wine may close it while the program is still ending."""
        deadline = time.monotonic() + seconds
        self.read(seconds)
        time.sleep(max(0.0, deadline - time.monotonic()))

    def running(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is None

    def wait(self, seconds):
        deadline = time.monotonic() + seconds
        while self.running() and time.monotonic() < deadline:
            self.read(0.05)
        return self.status

    def end(self):
        if self.running():
            os.killpg(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def waits_for_a_key(console, shown):
    """Whether the console shows exactly `shown` and waits, even a second
    later, then ends with status 0 once a key is pressed, showing nothing
    more. None when it does; else what went wrong."""
    console.read(limit(60), until=lambda text: text == shown)
    console.watch(1)
    text = console.read(0)
    if text != shown:
        return stopped(f"the console showed {text!r}, not {shown!r},", 60)
    if not console.running():
        return f"the pause did not wait for a key: exit status {console.status}"
    os.write(console.fd, b"x")
    status = console.wait(limit(10))
    if status is None:
        return stopped("not ended after a key was pressed", 10)
    if status != 0:
        return f"exit status {status} after the key, not 0"
    after = console.read(0.2)[len(text):]
    if after.strip():
        return f"wrote {after!r} after the key"
    return None


def learn_prompt(driver):
    """What the pause alone shows in this console before its key, once the
    console has shown nothing new for a second."""
    console = Console(driver + ["pause"])
    try:
        deadline = time.monotonic() + limit(60)
        text, changed = "", time.monotonic()
        while time.monotonic() < deadline:
            now = console.read(0.1)
            if now != text:
                text, changed = now, time.monotonic()
            elif text and time.monotonic() - changed >= limit(1):
                break
        if not text:
            raise SystemExit("FAILED: " + stopped("the pause alone showed nothing", 60))
        failure = waits_for_a_key(console, text)
        if failure:
            raise SystemExit(f"FAILED: the pause alone: {failure}")
        return text
    finally:
        console.end()


def main():
    with open(sys.argv[1], encoding="utf-8") as trace_file:
        trace = trace_file.read()
    driver = sys.argv[2:]
    prompt = learn_prompt(driver)
    console = Console(driver + ["main1"])
    try:
        failure = waits_for_a_key(console, trace + prompt)
    finally:
        console.end()
    if failure:
        print(f"FAILED: {failure}")
        return 1
    print(f"the console showed {screen_text(console.raw)!r}, waited for a key, and the run exited 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
