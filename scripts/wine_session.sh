#!/bin/sh
# Starts and ends the one Wine session that the whole Windows suite runs in.
#
#   wine_session.sh start LOG WINESERVER EMULATOR...
#   wine_session.sh end WINESERVER
#   wine_session.sh run WINESERVER WINE64 PROGRAM [ARGUMENT...]
#
# Wine's server and system processes start with the first program and end a
# few seconds after the last. Started by a test, they would hold on to
# CTest's output pipes all that time. Started here instead, with their output
# in LOG and the server told to stay, they serve every test; the end ends the
# server and with it every process of the prefix. Should the end never come,
# the server still goes a minute after the last program.
#
# Both may run any number of times in a row, as under ctest --repeat, and
# after a program run by hand in the same prefix. WINEPREFIX names the
# prefix; the start makes it where it is not there yet, as does a run,
# which then runs PROGRAM under Wine: before the start, CTest's listing of
# the cases is such a run.
set -u

usage() {
    echo "usage: $0 start LOG WINESERVER EMULATOR... | end WINESERVER | run WINESERVER WINE64 PROGRAM..." >&2
    exit 2
}
action=${1:-}
case $action in
start)
    [ $# -ge 4 ] || usage
    log=$2 wineserver=$3
    shift 3
    ;;
end)
    [ $# -eq 2 ] || usage
    wineserver=$2
    ;;
run)
    [ $# -ge 4 ] || usage
    wineserver=$2 wine=$3
    shift 3
    ;;
*)
    usage
    ;;
esac

# Makes the prefix where it is not there yet, by COMMAND... wineboot, which
# takes Wine some seconds. Wine notes on standard error that it made the
# prefix, and that it found no 32-bit rundll32 there; its output is shown
# only where the making fails.
make_prefix() {
    [ ! -f "$WINEPREFIX/system.reg" ] || return 0
    if ! output=$({ "$@" wineboot --init && "$wineserver" -w; } </dev/null 2>&1); then
        printf '%s\n' "$output" >&2
        echo "cannot make the Wine prefix $WINEPREFIX: Wine's output is above" >&2
        exit 1
    fi
}

# Ends the prefix's server, if one runs, and waits until it has gone.
end_server() {
    if "$wineserver" -k 2>/dev/null; then
        "$wineserver" -w
    fi
}

# Debian's Wine keeps the server's folder in a new folder of the temporary
# directory, whose name it notes in the prefix, and never removes it: with
# the server gone, both go, and the next server makes them anew.
remove_server_folder() {
    record=$WINEPREFIX/wineserver
    [ -f "$record" ] || return 0
    name=$(cat "$record")
    case $name in
    wine-??????) ;;
    *) return 0 ;;
    esac
    rm -rf "${TMPDIR:-/tmp}/$name" && rm -f "$record"
}

case $action in
start)
    # A server that is already there, say from a run by hand, would not
    # stay: start one that does.
    end_server
    # Here, once, rather than in whichever test happens to start first.
    make_prefix "$@"
    # Its menu builder stays off for every later run too, by hand included,
    # so that none puts menu or desktop entries into the user's home; also
    # where the prefix was made by another start, such as CTest's listing
    # of the cases.
    if ! grep -qF '"winemenubuilder.exe"=""' "$WINEPREFIX/user.reg" 2>/dev/null &&
        ! { "$@" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f &&
            "$wineserver" -w; } </dev/null >"$log" 2>&1; then
        cat "$log" >&2
        echo "cannot turn off Wine's menu builder in $WINEPREFIX: Wine's output is above" >&2
        exit 1
    fi
    if ! { "$wineserver" -p60 && "$@" cmd /c exit; } </dev/null >"$log" 2>&1; then
        cat "$log" >&2
        echo "cannot start the Wine session in $WINEPREFIX: Wine's output is above" >&2
        exit 1
    fi
    ;;
end)
    end_server
    remove_server_folder
    ;;
run)
    make_prefix "$wine"
    exec "$wine" "$@"
    ;;
esac
