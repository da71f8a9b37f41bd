#!/usr/bin/env bash
# cmp, first on PATH in place of Debian's, which notes in the file that
# CMP_NOTES names what it compared and how that came out: a line a call,
# its fields a tab apart, the exit status, then for each of the two files
# its real path and the top of the git work tree that holds it, or - for
# none. Noted as cmp runs, since the files and their clones may be gone
# by the time that the notes are read.
/usr/bin/cmp "$@"
status=$?
work_tree() {
    git -C "$(dirname "$1")" rev-parse --show-toplevel 2>/dev/null || echo -
}
first=${*: -2:1} second=${*: -1}
printf '%s\t%s\t%s\t%s\t%s\n' "$status" "$(realpath -m "$first")" "$(work_tree "$first")" \
    "$(realpath -m "$second")" "$(work_tree "$second")" >>"$CMP_NOTES"
exit "$status"
