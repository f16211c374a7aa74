#!/usr/bin/env bash
# Installs with apt what the build and the tests need and is not there yet. Idempotent and quiet.
# Extra package names may be given as arguments (fuzz.sh adds clang's).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git lld
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qcoro-qt6-dev qt6-websockets-dev
    libssl-dev libgtest-dev libgmock-dev
    libsecret-1-dev gnome-keyring dbus
    libxcb1-dev libxcb-ewmh-dev libxcb-screensaver0-dev libxcb-keysyms1-dev libxcb-shape0-dev libxcb-xfixes0-dev
    shared-mime-info qt6-translations-l10n
    xvfb xauth openbox trayer xdotool x11-utils wmctrl xcompmgr desktop-file-utils
    weston qt6-wayland gnome-settings-daemon-common
    appstream dpkg-dev file
    chromium firefox-esr nodejs
    openssl
    "$@"
)
# The pinned assets below come through npm; Debian's only where none is installed.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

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

# Fonts, symbols and brand logos: npm packages at pinned versions, packed into a cache outside the
# source tree and checked against their integrity hashes. Configure reads them from there and never
# downloads; CI and a fresh machine get them here.
asset_cache=${QUORVEL_ASSET_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-assets}
assets=(
    "geist@1.9.2 geist-1.9.2.tgz sha512-UU1x2q5Khob0+i4csFvXk1Ki4DePdu7xISuXyEcj1tzQMg64oN7Kbuy4e5z5QhcUWbbvOMJNs3ZxYQqpsEMV3w=="
    "@phosphor-icons/core@2.1.1 phosphor-icons-core-2.1.1.tgz sha512-v4ARvrip4qBCImOE5rmPUylOEK4iiED9ZyKjcvzuezqMaiRASCHKcRIuvvxL/twvLpkfnEODCOJp5dM4eZilxQ=="
    "simple-icons@16.37.0 simple-icons-16.37.0.tgz sha512-8mCJIhpMYOL9g13GW59EiL3sVXJnTEKGCTZFaekl9UQ3Qo0SwVjnLaJ82QiaH8BKBdouEDzrHMXIWh8cBIy48A=="
)

integrity_of() {
    printf 'sha512-%s' "$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
}

mkdir -p "$asset_cache"
for asset in "${assets[@]}"; do
    read -r package tarball integrity <<<"$asset"
    if [[ -f "$asset_cache/$tarball" && $(integrity_of "$asset_cache/$tarball") == "$integrity" ]]; then
        continue
    fi
    staging=$(mktemp -d)
    if ! (cd "$staging" && npm pack --silent "$package" >/dev/null 2>"$staging/npm.log"); then
        cat "$staging/npm.log" >&2
        rm -rf "$staging"
        echo "Fetching $package failed." >&2
        exit 1
    fi
    actual=$(integrity_of "$staging/$tarball")
    if [[ $actual != "$integrity" ]]; then
        rm -rf "$staging"
        echo "$package: integrity $actual, expected $integrity." >&2
        exit 1
    fi
    mv "$staging/$tarball" "$asset_cache/$tarball"
    rm -rf "$staging"
done
