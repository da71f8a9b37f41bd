#!/usr/bin/env bash
# A minimal Debian 12, as a newcomer makes one, and commands run in it as
# root: what the README's commands need must come from their own apt-get
# lines, since nothing else is installed there. Needs root.
#
#   bare-root.sh make ROOT           debootstrap --variant=minbase into ROOT,
#                                    from the mirror of this machine's own
#                                    apt sources
#   bare-root.sh run ROOT COMMAND... COMMAND in ROOT, with nothing of the
#                                    caller's environment
#
# Each run has a mount namespace of its own, in which /proc, /dev and a new
# /tmp and /dev/shm are mounted in ROOT: they go when the command ends, so
# nothing stays mounted there and ROOT can simply be removed. apt there
# finds the packages that this machine has downloaded already in its
# cache, beneath one of ROOT's own that takes whatever it downloads, so
# that this machine's cache stays as it is: a cache installs nothing.
set -euo pipefail
shopt -s inherit_errexit

# Debian 12, which the README names.
readonly suite=bookworm

# The mirror that this machine's apt takes the suite from, as apt reads
# its sources.
mirror() {
    local found
    # shellcheck disable=SC2016 # apt's own field, which apt fills in
    found=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' "Release: $suite" "Target-Of: deb" |
        sed -n 1p)
    [[ -n $found ]] || { echo "this machine's apt sources name no mirror for $suite" >&2; return 1; }
    echo "$found"
}

case ${1:-} in
make)
    (($# == 2)) || { echo "usage: $0 make ROOT" >&2; exit 2; }
    root=$2
    from=$(mirror)
    echo "+ debootstrap --variant=minbase $suite $root $from" >&2
    debootstrap --variant=minbase "$suite" "$root" "$from" >"$root.log" 2>&1 ||
        { cat "$root.log"; echo "debootstrap failed" >&2; exit 1; }
    rm "$root.log"
    # How this machine reaches the mirror.
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    ;;
run)
    (($# >= 3)) || { echo "usage: $0 run ROOT COMMAND..." >&2; exit 2; }
    exec unshare --mount --propagation private -- bash "$0" enter "${@:2}"
    ;;
enter)
    # In the namespace that run made.
    root=$2
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/tmp"
    if [[ -d /var/cache/apt/archives ]]; then
        mkdir -p "$root/tmp/apt/upper" "$root/tmp/apt/work"
        mount -t overlay overlay -o "lowerdir=/var/cache/apt/archives,upperdir=$root/tmp/apt/upper,workdir=$root/tmp/apt/work" \
            "$root/var/cache/apt/archives"
    fi
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root "${@:3}"
    ;;
*)
    echo "usage: $0 make ROOT | run ROOT COMMAND..." >&2
    exit 2
    ;;
esac
