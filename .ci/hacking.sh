#!/usr/bin/env bash
# HACKING.md's sh blocks, each run as written by the gate that is its: a
# contributor runs every one of them. For .ci/run's gates, in this clone.
#
#   hacking.sh run GATE   the blocks that are GATE's, in the order of the
#                         file, each command stopping them where it fails,
#                         naming it; fails where none is GATE's
#   hacking.sh has GATE   whether a block is GATE's
#   hacking.sh list       which gate runs each block; fails on a block that
#                         no gate runs
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=.ci/common.sh
source .ci/common.sh

# Each block, as the part of the file that check-docs.py names
# (HEADING@B), and its gate. The docs gate runs its own in the README's
# root (.ci/readme.sh), the others run theirs in this clone.
declare -A gate_of=(
    ["Setup@1"]=lint
    ["The loop@1"]=lint
    ["The loop@2"]=lint
    ["The loop@3"]=windows-languages
    ["Flags@1"]=lint
    ["Rebuild and compare@1"]=docs
    ["Windows@1"]=windows-clang
    ["Coverage@1"]=coverage
)

# The blocks of the gate $1, in the order of the file.
parts_of() {
    local part line listed
    listed=$(python3 scripts/check-docs.py parts HACKING.md)
    while IFS=$'\t' read -r part line; do
        [[ ${gate_of[$part]:-} != "$1" ]] || echo "$part"
    done <<<"$listed"
}

case ${1:-}:$# in
run:2)
    mapfile -t parts < <(parts_of "$2")
    ((${#parts[@]} > 0)) || fail "no HACKING.md block is the $2 gate's"
    echo "HACKING.md's ${parts[*]}, as written"
    bash -c "$(python3 scripts/check-docs.py shell HACKING.md "${parts[@]}")" ||
        fail "a command in HACKING.md failed as written"
    ;;
has:2)
    [[ -n $(parts_of "$2") ]]
    ;;
list:1)
    listed=$(python3 scripts/check-docs.py parts HACKING.md)
    unrun=0
    while IFS=$'\t' read -r part line; do
        if [[ -v gate_of[$part] ]]; then
            echo "HACKING.md:$line, $part: run as written by the ${gate_of[$part]} gate"
        else
            echo "FAILED: HACKING.md:$line, $part: no gate runs this sh block (gate_of in .ci/hacking.sh)" >&2
            unrun=1
        fi
    done <<<"$listed"
    exit "$unrun"
    ;;
*)
    echo "usage: $0 run GATE | has GATE | list" >&2
    exit 2
    ;;
esac
