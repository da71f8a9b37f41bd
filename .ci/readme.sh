#!/usr/bin/env bash
# The README's commands as a newcomer runs them, and the gates that take
# what they made, for .ci/run, in the folders of its run (MAIN6_CI_SCRATCH).
# The commands run once a CI run, on the first gate that needs them: in a
# minimal Debian 12 where nothing else is installed (.ci/bare-root.sh), as
# root, or for a user with sudo rights as a user with sudo rights there, as
# the README says; at an unusual path, without a locale, with the commit's
# clone in place of URL; each of the README's sh blocks after only what the
# README says it follows (readme_chains, below), each command stopping its
# chain where it fails, naming it, and each block recorded with its
# outcome for the gate that ran it. Every workflow there is one that a user
# runs, so the run must pass without a single warning, from the compiler,
# the linker or CMake. The gates take what a user's commands made from the
# roots where they ran, so that nothing is built twice. Needs root, or sudo
# rights.
#
#   readme.sh readme             the README's commands, and the program that they built
#   readme.sh reproducible       the packages that they made, and another user's build of them
#   readme.sh docs [PART...]     the docs workflow in the README's clone, and HACKING's PARTs there:
#                                its rebuild
#   readme.sh remove             removes the roots, once the run is over
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=.ci/common.sh
source .ci/common.sh
scratch=${MAIN6_CI_SCRATCH:?readme.sh runs only within .ci/run}

# The minimal Debians where the README's commands run, root's own; in
# them, where the commit's clone is, where the README's clone of it, and
# the folder where the commands note what failed and each block.
roots=$scratch/roots
root=$roots/readme
origin_in_root=/srv/main6.git
records_in_root=/srv/records
failed_in_root=$records_in_root/failed blocks_in_root=$records_in_root/blocks
user_clone=/srv/user-link/main6

in_a_root() {
    run as_root bash .ci/bare-root.sh run "$@"
}
in_root() {
    in_a_root "$root" "$@"
}
# Who runs the README's commands in the root: root, as CI does, or for a
# user with sudo rights a user with sudo rights there, as the README says.
newcomer=()
((EUID == 0)) || newcomer=(runuser -u newcomer -- env HOME=/home/newcomer)
as_newcomer() {
    in_a_root "$1" "${newcomer[@]}" "${@:2}"
}
# A script of the parts of the commit's README.md that check-docs.py
# picks (its arguments here), with the commit's clone for URL.
readme_script() {
    local script
    script=$(cd "$scratch/commit" && python3 scripts/check-docs.py shell README.md "$@")
    grep -q 'git clone URL ' <<<"$script" || fail "README.md's commands clone no URL"
    # As the README says: a user with sudo puts it before apt-get.
    ((EUID == 0)) || echo 'apt-get() { sudo apt-get "$@"; }'
    # The command that fails, and each block, are noted in the root, for
    # the gate to show and to record.
    echo "MAIN6_CI_FAILED=$failed_in_root MAIN6_CI_BLOCKS=$blocks_in_root"
    echo "${script//git clone URL /git clone $origin_in_root }"
}
# With the umask and the time zone that the reproducible gate's other
# build does not have, whatever this machine's are.
run_in_folder() {
    local where=$1 folder=$2 script=$3
    as_newcomer "$where" bash -c "cd '$folder' && umask 022 && TZ=UTC bash '$script'" </dev/null 2>&1
}
# Each sh block of the README after only what the README says it follows,
# as chains: a name, then the parts of README.md that run in that order, as
# check-docs.py shell takes them. The first chain runs in the root where the
# gates that take what a user's commands made find it, each other one in a
# copy of that root made before anything ran there, all side by side: a
# package that a block leaves out fails its chain, whatever another one
# installed.
readme_chains=(
    "readme|main6@1|Packages|Check a package|Run a package"
    "line-3|main6@1:1,3"
    "clang|main6@1:1|main6@2"
    "windows|main6@1:1|Windows|Testing on Windows"
)
readme_ran=$scratch/readme.ran readme_passed=$scratch/readme.passed
readme_commands() {
    echo "the README's commands, as written, in minimal Debians where nothing else is installed"
    run as_root mkdir "$roots"
    run as_root bash .ci/bare-root.sh make "$root"
    run as_root git clone --quiet --bare --no-hardlinks "$PWD" "$root$origin_in_root"
    mkdir "$scratch/commit"
    git archive HEAD README.md HACKING.md scripts/check-docs.py | tar -x -C "$scratch/commit"
    local folder
    folder=$(in_root bash -c "$(declare -f unusual_folder) && unusual_folder /srv user")
    in_root mkdir "$records_in_root"
    [[ $folder/main6 == "$user_clone" ]] || fail "the README's folder is $folder, not where the gates look"
    if ((EUID != 0)); then
        in_root bash -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null &&
            useradd --create-home newcomer && echo "newcomer ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/newcomer'
        # Theirs, as a clone of their own would be: git refuses one of
        # another owner. Made here without hard links to this clone. And
        # the records, which their commands write.
        in_root chown -R newcomer: /srv/user "$origin_in_root" "$records_in_root"
    fi

    local chain parts name noted status pid names=() failed=() copies=()
    local -A chain_of=() pid_of=()
    for chain in "${readme_chains[@]}"; do
        IFS='|' read -ra parts <<<"$chain"
        name=${parts[0]}
        names+=("$name")
        chain_of[$name]=$(IFS=,; echo "${parts[*]:1}")
        [[ $name == readme ]] || { run as_root cp -a "$root" "$roots/$name" & copies+=("$!"); }
    done
    for pid in "${copies[@]}"; do
        wait "$pid"
    done
    for chain in "${readme_chains[@]}"; do
        IFS='|' read -ra parts <<<"$chain"
        readme_script "${parts[@]:1}" | as_root tee "$roots/${parts[0]}/srv/readme.sh" >/dev/null
    done
    local start=$EPOCHREALTIME
    for name in "${names[@]}"; do
        {
            status=0
            run_in_folder "$roots/$name" "$folder" /srv/readme.sh >"$scratch/$name.log" || status=$?
            echo "$(((${EPOCHREALTIME/./} - ${start/./}) / 1000000))" >"$scratch/$name.took"
            exit "$status"
        } &
        pid_of[$name]=$!
    done
    # Each chain ends by itself, before its root may go. What the docs gate
    # runs in the first chain's root besides is installed there as soon as
    # that chain is done, while the others still run.
    local tools
    for name in "${names[@]}"; do
        wait "${pid_of[$name]}" || failed+=("$name")
        [[ $name != readme ]] || { in_root apt-get install -y -qq --no-install-recommends cmark-gfm >/dev/null & tools=$!; }
        echo
        echo "--- README.md's ${chain_of[$name]}, in a root of its own ($name), $(<"$scratch/$name.took") s:"
        cat "$scratch/$name.log"
        as_root cat "$roots/$name$blocks_in_root" >>"$MAIN6_CI_BLOCKS" 2>/dev/null || true
    done
    wait "$tools" || fail "cannot install cmark-gfm in the README's root"
    for name in "${failed[@]}"; do
        noted=$(as_root cat "$roots/$name$failed_in_root" 2>/dev/null) || noted=
        [[ -z $noted ]] || note_failure "$noted"
        fail "README.md's ${chain_of[$name]}, as written, in a root where nothing else ran ($name)" || true
    done
    ((${#failed[@]} == 0)) || return 1
    echo "each of the README's sh blocks passed, after only what the README says it follows"
    local logs=("${names[@]/#/$scratch/}")
    if grep -nE 'warning:|CMake (Deprecation )?Warning' "${logs[@]/%/.log}"; then
        fail "the README's commands printed warnings"
    fi
    echo "no warning in the README's commands"
    touch "$readme_passed"
}
# The README's commands, once a CI run: by the readme gate, which the
# others that take from them follow (.ci/run), or where it does not run,
# by the first of those to start, while the other waits for it, then takes
# what it left, or fails as it did.
run_readme() {
    local lock status=0
    exec {lock}>"$scratch/readme.lock"
    flock "$lock"
    if [[ ! -e $readme_ran ]]; then
        touch "$readme_ran"
        set +e
        (set -e && readme_commands)
        status=$?
        set -e
    fi
    exec {lock}>&-
    ((status == 0)) || return "$status"
    [[ -e $readme_passed ]] || fail "the README's commands failed, in the gate that ran them"
}

# The README's commands, and what its run command built, which no workflow
# there checks.
gate_readme() {
    run_readme
    in_root cmake "-DPROGRAM=$user_clone/build/program/main6" "-DEXPECTED=$user_clone/tests/cases/expected_output.txt" \
        -DOUTPUT=/tmp/output.txt -P "$user_clone/scripts/compare-run.cmake"
}

# The packages that the README's commands built, against those of another
# user's build of the same commit, each in the root whose README chain made
# it, side by side; diffoscope shows how two packages differ.
gate_reproducible() {
    run_readme
    local preset name failed=()
    local -A root_of=([release]=readme [windows]=windows) pid_of=()
    for preset in "${!root_of[@]}"; do
        name=${root_of[$preset]}
        as_newcomer "$roots/$name" bash "$user_clone/.ci/reproducible.sh" "$user_clone" "$preset" \
            >"$scratch/reproducible-$preset.log" 2>&1 &
        pid_of[$preset]=$!
    done
    for preset in "${!root_of[@]}"; do
        wait "${pid_of[$preset]}" || failed+=("$preset")
        echo "--- the $preset packages, rebuilt in the README's root ${root_of[$preset]}:"
        cat "$scratch/reproducible-$preset.log"
    done
    ((${#failed[@]} == 0)) || fail "another build gave other bytes, or none: ${failed[*]}"
}

gate_docs() {
    local rebuilt=0
    # The docs of the commit, in the root where its README ran.
    run_readme
    as_newcomer "$root" bash -c "cd '$user_clone' && cmake --workflow --preset docs"

    # HACKING's rebuild, which compares the package that the README's
    # commands made with one built in a clone of its own. It runs with a cmp
    # first on PATH that judges each comparison as it happens
    # (.ci/noting-cmp.sh): the README's package must have been found the
    # same as one that the rebuild made.
    (cd "$root$user_clone" && python3 scripts/check-docs.py shell HACKING.md "$@") |
        as_root tee "$root/srv/rebuild.sh" >/dev/null
    as_root install -D -m 755 .ci/noting-cmp.sh "$root/srv/noting/cmp"
    ((EUID == 0)) || in_root chown newcomer: /srv/noting
    local package built verdicts
    package=$(recorded "$root$user_clone/build/release" | cut -f1)
    built=$(in_root realpath "$user_clone/build/release/$package")
    as_newcomer "$root" bash -c "cd '$user_clone' && PATH=/srv/noting:\$PATH REBUILT_NOTES=/srv/noting/compared \
        REBUILT_PACKAGE='$built' REBUILT_SINCE=$(date +%s) MAIN6_CI_BLOCKS=/srv/noting/blocks bash /srv/rebuild.sh" \
        </dev/null || rebuilt=$?
    as_root cat "$root/srv/noting/blocks" >>"$MAIN6_CI_BLOCKS" 2>/dev/null || true
    ((rebuilt == 0)) || fail "a command in HACKING.md failed as written"
    verdicts=$(as_root cat "$root/srv/noting/compared" 2>/dev/null) || verdicts=
    if grep -q $'\trebuilt in ' <<<"$verdicts"; then
        echo "HACKING.md's rebuild made the README's $built again, the same bytes:"
        grep $'\trebuilt in ' <<<"$verdicts"
        return 0
    fi
    mapfile -t verdicts <<<"${verdicts:-nothing}"
    printf "  cmp compared the README's package with %s\n" "${verdicts[@]}" >&2
    fail "HACKING.md's rebuild never made the README's $built again in another clone"
}

if [[ ${1:-} == remove ]]; then
    [[ ! -e $roots ]] || as_root rm -rf "$roots"
elif declare -F "gate_${1:-}" >/dev/null; then
    "gate_$1" "${@:2}"
else
    echo "usage: $0 readme | reproducible | docs [PART...] | remove" >&2
    exit 2
fi
