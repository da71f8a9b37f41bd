#!/bin/sh
# Runs a GoogleTest program with its standard input, output and error
# closed, and shows from its report each case that failed, with where it
# first failed, when it fails: with all three closed, the report is the one
# thing it can leave.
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
    echo "$1 exited $status with its standard streams closed; the cases that failed, as its report has them:"
    awk '/<testcase / {
            name = $0; sub(/.* name="/, "", name); sub(/".*/, "", name)
            suite = $0; sub(/.* classname="/, "", suite); sub(/".*/, "", suite)
        }
        /<failure / && !((suite "." name) in seen) {
            seen[suite "." name] = 1; found++
            where = $0; sub(/.*<!\[CDATA\[/, "", where)
            print "[  FAILED  ] " suite "." name ", first at " where
        }
        END { print found ? found " cases failed" : "none: the report names no failure, so the run ended before noting one" }' "$report"
fi
rm -f "$report"
exit "$status"
