#!/usr/bin/env bash
# Builds packages of a clone's commit again, as another user (nobody)
# in a fresh clone of its own at an unusual path, without a locale, with
# umask 002 and the time zone Asia/Kathmandu, and wants the same bytes as
# the clone's own, which the README's commands build with umask 022 and
# TZ=UTC: anyone who rebuilds a package can then compare it with the one
# they downloaded. With the release package, root's package step in that
# second clone, which git refuses for its owner, must make no package, and
# given the commit's time, the same one: the time was all that it lacked.
# Each checksum beside a package holds for it. Needs root, or sudo rights.
#
#   reproducible.sh CLONE PRESET...
#
# CLONE has made the packages of each PRESET, release or windows, in
# build/PRESET.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=.ci/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if (($# < 2)); then
    echo "usage: $0 CLONE PRESET..." >&2
    exit 2
fi
clone=$1
presets=("${@:2}")

# The second user must reach its clone, home and temporary directory,
# whoever may enter the caller's: a folder of its own in /var/tmp, gone
# however this ends.
elsewhere=$(mktemp -d -p /var/tmp main6-ci-XXXXXX)
trap 'as_root rm -rf "$elsewhere"' EXIT
chmod 755 "$elsewhere"

# The packages of each preset named, in the clone that is the current
# directory; the release package needs no suite. Run by the other user, in
# a shell that has only this.
build_packages() {
    set -euo pipefail
    local preset
    for preset in "$@"; do
        if [[ $preset == release ]]; then
            cmake --preset release -DBUILD_TESTING=OFF >/dev/null
        else
            cmake --preset "$preset" >/dev/null
        fi
        cmake --build --preset "$preset" >/dev/null
        cpack --preset "$preset" >/dev/null
    done
}

commit=$(git -C "$clone" rev-parse HEAD) || fail "git cannot name the commit of $clone"
packages=()
for dir in "${presets[@]}"; do
    listing=$(recorded "$clone/build/$dir" | cut -f1)
    while read -r package; do
        packages+=("$dir/$package")
    done <<<"$listing"
done
second=$(unusual_folder "$elsewhere" second)/main6
# Without hard links: the chown below would go through them to the files
# of every clone before, and of their origin.
run git clone --quiet --no-checkout --no-hardlinks "$clone" "$second"
run git -C "$second" checkout --quiet "$commit"
mkdir "$elsewhere/home" "$elsewhere/tmp"
run as_root chown -R nobody:nogroup "$elsewhere/second" "$elsewhere/home" "$elsewhere/tmp"
echo "+ (cd $second && runuser -u nobody: no locale, umask 002, TZ=Asia/Kathmandu, build the packages)"
(cd "$second" && as_root runuser -u nobody -- "${no_locale[@]}" -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    -u XDG_STATE_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR HOME="$elsewhere/home" TMPDIR="$elsewhere/tmp" \
    TZ=Asia/Kathmandu \
    bash -c "shopt -s inherit_errexit && umask 002 && $(declare -f build_packages) && build_packages ${presets[*]}")

for dir in "${presets[@]}"; do
    [[ $(recorded "$second/build/$dir" | cut -f1) == "$(recorded "$clone/build/$dir" | cut -f1)" ]] ||
        fail "the two builds of $dir made different packages"
done
# Each package, and the checksum beside it, which must hold for it.
for package in "${packages[@]}"; do
    (cd "$(dirname "$clone/build/$package")" && run sha256sum -c "$(basename "$package").sha256") ||
        fail "the checksum beside $package does not hold for it"
    for file in "$package" "$package.sha256"; do
        [[ -f $clone/build/$file && -f $second/build/$file ]] || fail "no $file to compare"
        if ! cmp "$clone/build/$file" "$second/build/$file"; then
            # Only now: a run that finds the same bytes needs no diffoscope.
            command -v diffoscope >/dev/null ||
                as_root apt-get install -y -qq --no-install-recommends diffoscope-minimal >/dev/null || true
            diffoscope "$clone/build/$file" "$second/build/$file" | head -n 200 || true
            fail "two builds of $commit give different $file"
        fi
    done
    echo "same bytes: $package ($(sha256sum <"$clone/build/$package" | cut -d' ' -f1)) and its checksum"
done

# Where git refuses the clone, since another user owns it, no package gets
# a time of its own: the package step stops. Given the commit's time, the
# same step in the same clone makes the same package.
[[ " ${presets[*]} " == *" release "* ]] || exit 0
refused=$elsewhere/refused
log=$elsewhere/refused.log
release=$(recorded "$clone/build/release" | cut -f1)
epoch=$(git -C "$clone" log -1 --format=%ct) || fail "git cannot give the time of $commit"
echo "+ (cd $second && cpack --preset release -B $refused), as root in nobody's clone"
if (cd "$second" && as_root env -u SOURCE_DATE_EPOCH cpack --preset release -B "$refused") >"$log" 2>&1; then
    cat "$log"
    fail "a package was made where git could not give the commit's time"
fi
[[ ! -e $refused/$release ]] || fail "the refused package step left $refused/$release"
# Root, since installing into the package writes its manifest into
# nobody's build tree.
echo "+ (cd $second && SOURCE_DATE_EPOCH=$epoch cpack --preset release -B $refused), as root"
(cd "$second" && as_root env SOURCE_DATE_EPOCH="$epoch" cpack --preset release -B "$refused") >"$log" 2>&1 ||
    { cat "$log"; fail "the package step fails in nobody's clone even when given the commit's time"; }
run cmp "$refused/$release" "$clone/build/release/$release"
echo "a clone that git refuses stops the package step, which the commit's time alone lets go on"
