# shellcheck shell=bash
# What the CI scripts share; sourced by .ci/run and the scripts for root.

# Installing and another user's build need root: the run as root, or sudo
# for a user who has it.
as_root() {
    if ((EUID == 0)); then
        "$@"
    else
        sudo "$@"
    fi
}

step() {
    echo
    echo "==> $1"
}

# Notes a failure in the record of the gate that runs (MAIN6_CI_FAILED,
# which .ci/run sets), which a failed gate shows.
note_failure() {
    [[ -z ${MAIN6_CI_FAILED:-} ]] || printf '%s\n' "$*" >>"$MAIN6_CI_FAILED"
}

# Shows the command on standard error, where it stays when its output is
# sent elsewhere, and notes it where it fails.
run() {
    echo "+ $*" >&2
    local status=0
    "$@" || status=$?
    ((status == 0)) || note_failure "FAILED (exit $status): $*"
    return "$status"
}

fail() {
    echo "FAILED: $*" >&2
    note_failure "FAILED: $*"
    return 1
}

# A new folder NAME in BASE whose path has a space and letters outside
# ASCII, reached through a symlink: where a user's clone may well be.
# Prints the path through the link, which is relative, so that it holds
# in a root that BASE is in.
unusual_folder() {
    local real="$2/Zoë Ωmega 用户" link="$1/$2-link"
    mkdir -p "$1/$real"
    ln -s "$real" "$link"
    echo "$link"
}

# No locale at all, as on a minimal Debian: the POSIX one.
# shellcheck disable=SC2034 # for the scripts that source this
readonly no_locale=(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES)

# What the package step of the build tree $1 recorded, as record.py lists
# it.
recorded() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/record.py" "$1/package-check.json" ||
        fail "$1 holds no record of a package step"
}
