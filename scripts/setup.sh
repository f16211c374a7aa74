#!/usr/bin/env bash
# Installs with apt what the build and the tests need and is not there yet. Idempotent and quiet.
# Extra package names may be given as arguments (fuzz.sh adds clang's).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qcoro-qt6-dev
    libssl-dev libgtest-dev libgmock-dev
    libsecret-1-dev gnome-keyring dbus
    libxcb1-dev libxcb-ewmh-dev libxcb-screensaver0-dev libxcb-keysyms1-dev
    shared-mime-info
    xvfb xauth
    chromium
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    log=$(mktemp)
    if ! { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "Installing the packages failed." >&2
        exit 1
    fi
    rm -f "$log"
fi
