#!/bin/sh
# Runs the suite under Wine with a drive that has not one byte free. With
# MODE temporary, its temporary folder is there, at the drive's root and in
# a folder of it, where the suite must say so in one line, before anything
# else, and exit 1 within seconds. With MODE results, its report and then
# its standard output go there: the cases pass, and the suite must still
# say in one line that the result was lost, and exit 1. With MODE filling,
# the drive has room when the suite starts, and fills up once a case has
# copied the package there: the cases that follow fail, and the suite must
# say once, in one line, that the room ran out, and exit 1.
#
#   full_drive.sh MODE SUITE SESSION WINE64 WINESERVER
#
# SESSION is wine_session.sh, which makes the prefix and starts and ends
# its session. The rest of Wine's environment (WINEDEBUG, ...) is the one
# of every Wine run, the build's WINE_ENVIRONMENT, which CTest sets.
#
# The drive is a full tmpfs, mounted in a mount namespace of the run's own
# in a tmpfs of its own, which also holds the Wine prefix that maps the
# drive, the prefix's HOME and TMPDIR, and so whatever Wine leaves there:
# all of it goes with the namespace when the run ends. Root makes the mount
# namespace alone, as it can in a chroot, where the kernel makes no user
# namespace; any other user is root in a user namespace of the run's own.
# Where no such namespace can be made, the test is skipped (status 77),
# saying why, unless MAIN6_NAMESPACE_TESTS_REQUIRED is set, as in CI: then
# it fails.
set -u

if [ $# -eq 5 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        namespace="unshare --mount"
    else
        namespace="unshare --map-root-user --mount"
    fi
    if ! why=$($namespace true 2>&1); then
        echo "$0 needs a mount namespace of its own, and this system lets this user make none: $namespace: $why"
        [ -z "${MAIN6_NAMESPACE_TESTS_REQUIRED:-}" ] || exit 1
        exit 77
    fi
    scratch=$(mktemp -d) || exit 1
    $namespace sh "$0" "$@" "$scratch"
    status=$?
    rm -rf "$scratch"
    exit "$status"
fi
if [ $# -ne 6 ]; then
    echo "usage: $0 temporary|results|filling SUITE SESSION WINE64 WINESERVER" >&2
    exit 2
fi
mode=$1 suite=$2 session=$3 wine=$4 wineserver=$5 scratch=$6

end_server() {
    sh "$session" end "$wineserver"
}

fail() {
    printf "FAILED: %s\n" "$*" >&2
    end_server
    exit 1
}

mount -t tmpfs tmpfs "$scratch" || fail "cannot mount a tmpfs in $scratch"
drive=$scratch/full-drive
size=64k
[ "$mode" != filling ] || size=256m
if ! { mkdir "$drive" && mount -t tmpfs -o size=$size tmpfs "$drive" && mkdir "$drive/folder"; }; then
    fail "cannot mount the drive"
fi
if [ "$mode" != filling ]; then
    cat /dev/zero >"$drive/filling" 2>/dev/null
    free=$(stat -f -c %a "$drive")
    [ "$free" -eq 0 ] || fail "the drive still has $free blocks free after filling it"
fi

export TMPDIR="$scratch/tmp" HOME="$scratch/home" WINEPREFIX="$scratch/wine-prefix"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
mkdir "$TMPDIR"
mkdir "$HOME"
sh "$session" start "$TMPDIR/session.log" "$wineserver" "$wine" || fail "cannot start the Wine session"
ln -s "$drive" "$WINEPREFIX/dosdevices/t:"

# One line on standard error that starts and ends as expected, and exit
# status 1: expect_refusal WHAT START [END].
expect_refusal() {
    said=$(tr -d '\r' <"$TMPDIR/err")
    case $said in
    "$2"*"${3:-}") ;;
    *) fail "$1: standard error was: $said" ;;
    esac
    [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "$1: more than one line on standard error: $said"
    [ "$status" -eq 1 ] || fail "$1: the exit status was $status"
    printf "%s: %s\n" "$1" "$said"
}

if [ "$mode" = results ]; then
    cases='--gtest_filter=ChildRunner/EnvironmentMerge.*'
    "$wine" "$suite" "$cases" "--gtest_output=xml:T:\\report.xml" >"$TMPDIR/out" 2>"$TMPDIR/err" </dev/null
    status=$?
    expect_refusal "the report on a full drive" \
        "main6_tests: the report T:\\report.xml that --gtest_output names holds 0 bytes, and stops short of its end"
    grep -q 'PASSED' "$TMPDIR/out" || fail "the cases did not pass: $(cat "$TMPDIR/out")"
    "$wine" "$suite" "$cases" >"$drive/log.txt" 2>"$TMPDIR/err" </dev/null
    status=$?
    expect_refusal "the log on a full drive" "main6_tests: its standard output could not all be written ("
    end_server
    exit 0
fi

# Wine takes a program's TMP and TEMP from the prefix's registry, not from
# the environment that starts it: temporary_folder FOLDER.
temporary_folder() {
    for variable in TMP TEMP; do
        "$wine" reg add 'HKCU\Environment' /v "$variable" /d "$1" /f >/dev/null 2>&1 ||
            fail "cannot set $variable in the prefix"
    done
}

if [ "$mode" = filling ]; then
    temporary_folder "T:\\"
    # Filled again as soon as a case's clean-up makes room.
    (
        until ls "$drive"/main6-run-*/main6-folder-*/test01_output.txt >/dev/null 2>&1; do sleep 0.01; done
        while :; do
            cat /dev/zero >>"$drive/filling" 2>/dev/null
            sleep 0.01
        done
    ) &
    filler=$!
    "$wine" "$suite" '--gtest_filter=TestPackage/IncompletePackage.*' --gtest_repeat=20 \
        >"$TMPDIR/out" 2>"$TMPDIR/err" </dev/null
    status=$?
    kill "$filler"
    wait
    # Wine says on the suite's standard error where it could not start a
    # program cut short on the full drive, and its error channels why;
    # Windows says nothing there.
    grep -vE '^(wine: failed to start |[0-9a-f]+:err:)' "$TMPDIR/err" >"$TMPDIR/suite-err"
    mv "$TMPDIR/suite-err" "$TMPDIR/err"
    grep -q '^\[  FAILED  \]' "$TMPDIR/out" || fail "no case failed as the drive filled: $(cat "$TMPDIR/out")"
    expect_refusal "with the drive filling during the run" "main6_tests: TestPackage/IncompletePackage." \
        " MB there for the copies of the package that they make. Make room on its drive, or set TMP and TEMP to a folder on a drive with room."
    case $said in
    *" failed, and now the temporary folder T:\\ has "*" MB free, and the cases need "*) ;;
    *) fail "the room that ran out is not named: $said" ;;
    esac
    end_server
    exit 0
fi

for temporary in "T:\\" "T:\\folder"; do
    temporary_folder "$temporary"
    start=$(date +%s)
    "$wine" "$suite" >"$TMPDIR/out" 2>"$TMPDIR/err" </dev/null
    status=$?
    took=$(($(date +%s) - start))
    expect_refusal "with TEMP $temporary on a full drive" \
        "main6_tests: the temporary folder $temporary has 0 MB free, and the cases need " \
        " MB there for the copies of the package that they make. Make room on its drive, or set TMP and TEMP to a folder on a drive with room."
    [ ! -s "$TMPDIR/out" ] || fail "with TEMP $temporary on a full drive, the suite wrote first: $(cat "$TMPDIR/out")"
    limit=$((30 * ${MAIN6_TIME_SCALE:-1}))
    [ "$took" -le "$limit" ] || fail "with TEMP $temporary on a full drive, the refusal took $took s, past its time limit of $limit s. On a slow or busy machine, set MAIN6_TIME_SCALE to more than ${MAIN6_TIME_SCALE:-1} to give every time limit that many times as long"
    echo "refused in $took s"
done
end_server
exit 0
