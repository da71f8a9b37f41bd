#!/usr/bin/env bash
# Installs those of the Debian packages named that are not there, without
# the packages that they recommend; where locales is among them, also the
# locales of the display languages that the Windows tests run in. Needs
# root, or sudo rights, for what is missing.
#
#   install.sh PACKAGE...
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=.ci/common.sh
source .ci/common.sh

# The languages that the windows-languages workflow runs the test package
# in, made from Debian's locales where they are not there yet.
generate_locales() {
    local language languages missing=()
    mapfile -t languages <tests/cases/languages.txt
    for language in "${languages[@]}"; do
        locale -a | grep -qixF "${language/UTF-8/utf8}" || missing+=("$language")
    done
    ((${#missing[@]} > 0)) || { echo "locales there: ${languages[*]}"; return; }
    for language in "${missing[@]}"; do
        run as_root sed -i -E "s/^# *($language UTF-8)\$/\1/" /etc/locale.gen
        grep -qxF "$language UTF-8" /etc/locale.gen || fail "/etc/locale.gen has no $language"
    done
    run as_root locale-gen
}

missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
    # Root, or sudo rights, asked for only now: with nothing missing, a
    # user without them is set up already. A password can be typed where
    # the input is a terminal.
    ((EUID == 0)) || sudo -n true 2>/dev/null || { [[ -t 0 ]] && command -v sudo >/dev/null && sudo -v; } ||
        fail "installing ${missing[*]} needs root or sudo rights"
    run as_root apt-get update
    run as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "nothing to install"
fi
[[ " $* " != *" locales "* ]] || generate_locales
