#!/bin/sh
# cmp, first on PATH in place of Debian's, which notes in the file that
# CMP_NOTES names what it compared and how that came out: three lines a
# call, the exit status, then the two files as given.
/usr/bin/cmp "$@"
status=$?
printf '%s\n' "$status" "$1" "$2" >>"$CMP_NOTES"
exit "$status"
