#!/bin/sh
# Runs a GoogleTest program with its standard input, output and error
# closed, and shows its report when it fails: with all three closed, the
# report is the one thing it can leave.
#
#   closed_streams.sh PROGRAM [ARGUMENT...]
set -u

if [ $# -eq 0 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
report=$(mktemp) || exit 1
"$@" --gtest_output="xml:$report" <&- >&- 2>&-
status=$?
if [ "$status" -ne 0 ]; then
    echo "$1 exited $status with its standard streams closed; its report:"
    cat "$report"
fi
rm -f "$report"
exit "$status"
