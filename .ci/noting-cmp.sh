#!/usr/bin/env bash
# cmp, first on PATH in place of Debian's while HACKING's rebuild runs. It
# judges each call while the files and the clones are still there, and
# notes the verdict in the file REBUILT_NOTES, a line a call: the file
# compared with the README's package (REBUILT_PACKAGE, its real path),
# then a tab and "rebuilt in" its clone where it is a package that a
# package step made and recorded in that folder since the rebuild started
# (REBUILT_SINCE, seconds since 1970), in another clone of the README's
# commit, and holds the same bytes, compared whole here whatever the call
# asked; otherwise why not.
/usr/bin/cmp "$@"
status=$?
first=$(realpath -m "${*: -2:1}") other=$(realpath -m "${*: -1}")
[[ $other != "$REBUILT_PACKAGE" ]] || other=$first first=$REBUILT_PACKAGE
readme_tree=$(git -C "$(dirname "$REBUILT_PACKAGE")" rev-parse --show-toplevel)
verdict() {
    local tree record
    record=$(dirname "$other")/package-check.json
    [[ $first == "$REBUILT_PACKAGE" && $other != "$first" ]] || { echo "not compared with the README's package"; return; }
    ((status == 0)) || { echo "cmp exited $status"; return; }
    /usr/bin/cmp -s "$REBUILT_PACKAGE" "$other" || { echo "not the same bytes, compared whole"; return; }
    tree=$(git -C "$(dirname "$other")" rev-parse --show-toplevel 2>/dev/null) || { echo "in no clone"; return; }
    [[ $tree != "$readme_tree" ]] || { echo "in the README's own clone"; return; }
    [[ $(git -C "$tree" rev-parse HEAD) == $(git -C "$readme_tree" rev-parse HEAD) ]] ||
        { echo "in a clone of another commit"; return; }
    [[ -f $record && $(stat -c %Y "$record") -ge $REBUILT_SINCE ]] ||
        { echo "no package step recorded a package there since the rebuild started"; return; }
    python3 "$readme_tree/.ci/record.py" "$record" | cut -f3 | grep -qxF -- "$other" ||
        { echo "not made there, as the package step's record there says"; return; }
    echo "rebuilt in $tree"
}
printf '%s\t%s\n' "$other" "$(verdict)" >>"$REBUILT_NOTES"
exit "$status"
