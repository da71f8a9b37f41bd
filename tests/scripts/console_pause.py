#!/usr/bin/env python3
"""Runs main1 in a console, the way a user who double-clicks the program sees
it: on a pseudo-terminal, under Wine. The pause's prompt must follow the
trace, the program must still be waiting a second later, and a key must end
it with status 0 at once. Every wait is bounded, and the process and all it
started are ended when the test ends.

usage: console_pause.py COMMAND... (the driver under its emulator, then main1)
"""

import os
import pty
import re
import select
import signal
import sys
import time

TRACE = "Person\ndelete Person\n"
PROMPT = "Press any key to continue"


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


def check(console):
    text = console.read(60, until=lambda text: PROMPT in text)
    if PROMPT not in text:
        return f"no pause prompt within 60 s; the console showed {text!r}"
    if not text.startswith(TRACE + PROMPT):
        return f"the prompt does not follow the trace alone; the console showed {text!r}"

    console.watch(1)
    if not console.running():
        return f"the pause did not wait for a key: exit status {console.status}"

    os.write(console.fd, b"x")
    status = console.wait(10)
    if status is None:
        return "still running 10 s after a key was pressed"
    if status != 0:
        return f"exit status {status} after the key, not 0"
    after = console.read(0.2)[len(text):]
    if after.strip():
        return f"wrote {after!r} after the key"
    return None


def main():
    console = Console(sys.argv[1:])
    try:
        failure = check(console)
    finally:
        console.end()
    if failure:
        print(f"FAILED: {failure}")
        return 1
    print(f"the console showed {screen_text(console.raw)!r}, waited for a key, and the run exited 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
