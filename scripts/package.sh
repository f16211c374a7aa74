#!/usr/bin/env bash
# package.sh <build folder> [output folder]: builds the Debian package of a configured and built
# build folder with `cpack -G DEB` (into <build folder>/package unless told) and checks it:
# its fields and run-time dependencies (dpkg-deb -I), what it installs where (dpkg-deb -c), and that
# the unpacked desktop entries, icons and AppStream file are what desktops expect.
set -euo pipefail
build_dir=$(realpath "$1")
out_dir=$(realpath -m "${2:-$build_dir/package}")
mkdir -p "$out_dir"
# Only what an earlier run left here goes: the folder may be the user's.
rm -rf "$out_dir"/quorvel_*.deb "$out_dir/quorvel-unpacked"
cpack -G DEB -B "$out_dir" --config "$build_dir/CPackConfig.cmake" >"$out_dir/cpack.log" 2>&1 \
    || { cat "$out_dir/cpack.log" >&2; echo "cpack failed" >&2; exit 1; }
shopt -s nullglob
debs=("$out_dir"/quorvel_*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "expected one package in $out_dir, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

failures=0
fail() {
    echo "package: $*" >&2
    failures=$((failures + 1))
}

dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb cannot read $deb"
version=$(sed -n 's/^#define QUORVEL_VERSION "\(.*\)"/\1/p' "$build_dir/generated/QuorvelVersion.h")
[[ $(dpkg-deb -f "$deb" Package) == quorvel ]] || fail "the package is not named quorvel"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
[[ $(dpkg-deb -f "$deb" Architecture) == $(dpkg --print-architecture) ]] || fail "wrong architecture"

# Run-time packages only: the libraries the programs link, and what they start or read.
depends=$(dpkg-deb -f "$deb" Depends)
mapfile -t names < <(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$')
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6dbus6 libqt6svg6 \
    libssl3 libsecret-1-0 libxcb1 libstdc++6 libc6 qt6-translations-l10n xdg-utils hicolor-icon-theme; do
    # Not through a pipe: grep -q leaves at its first match, and under pipefail the writer it left
    # behind (killed by SIGPIPE) would fail the check at random.
    grep -qx -- "$needed" <<<"$(printf '%s\n' "${names[@]}")" || fail "Depends lacks $needed: $depends"
done
for name in "${names[@]}"; do
    if [[ $name == *-dev || $name == *-dev-* || $name == build-essential || $name == cmake ]]; then
        fail "Depends names the build-time package $name"
    fi
done

# The Wayland plugin is recommended, not required: an X11 session runs without it.
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland"

# Everything under /usr, nothing from the build machine.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
while read -r path; do
    if [[ $path != ./ && $path != ./usr/* || $path == ./usr/local/* ]]; then
        fail "installs $path outside /usr"
    fi
done <<<"$contents"
expected=(
    ./usr/bin/Quorvel ./usr/bin/QuorvelNativeHost ./usr/bin/QuorvelWidgetExtension
    ./usr/share/applications/quorvel.desktop ./usr/share/applications/quorvel-widget.desktop
    ./usr/share/metainfo/io.quorvel.Quorvel.metainfo.xml
    ./usr/share/mime/packages/quorvel.xml
    ./usr/share/icons/hicolor/scalable/apps/quorvel.svg
    ./usr/share/quorvel/ChromeExtension/manifest.json ./usr/share/quorvel/ChromeExtension/background.js
    ./usr/share/quorvel/FirefoxExtension/manifest.json ./usr/share/quorvel/FirefoxExtension/background.js
    # Where every Firefox on the system finds the add-on, in Firefox's folder, named by the add-on's id.
    "./usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/connector@quorvel.app/manifest.json"
    "./usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/connector@quorvel.app/background.js"
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png")
done
for path in "${expected[@]}"; do
    grep -qx -- "$path" <<<"$contents" || fail "does not install $path"
done
for licence in Geist-OFL.txt Phosphor-MIT.txt SimpleIcons-CC0.md; do
    grep -q "^\./usr/share/doc/.*/licenses/$licence\$" <<<"$contents" || fail "does not install the licence $licence"
done

# Unpacked: the entries and the AppStream file validate, the icon they name is there at every size.
root="$out_dir/quorvel-unpacked"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/quorvel.desktop" "$root/usr/share/applications/quorvel-widget.desktop" \
    || fail "a desktop entry does not validate"
for entry in quorvel.desktop quorvel-widget.desktop; do
    grep -qx 'Icon=quorvel' "$root/usr/share/applications/$entry" || fail "$entry names no icon quorvel"
done
appstreamcli validate-tree --no-net "$root" >/dev/null \
    || fail "the AppStream file does not validate with the unpacked entries and icons"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.quorvel.Quorvel.metainfo.xml" \
    || fail "the AppStream file does not list release $version"
for size in 16 22 24 32 48 64 128 256 512; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png" | grep -q "PNG image data, $size x $size," \
        || fail "the ${size}px icon is not a ${size} x ${size} PNG"
done
[[ -x $root/usr/bin/QuorvelNativeHost ]] || fail "the native host is not executable"
# Firefox loads the system add-on only under the id its manifest gives, which the host manifest allows.
firefox_addon="$root/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/connector@quorvel.app"
grep -q '"id" *: *"connector@quorvel.app"' "$firefox_addon/manifest.json" 2>/dev/null \
    || fail "the Firefox add-on's manifest does not give the id connector@quorvel.app"

if ((failures)); then
    echo "$failures problem(s) with $deb" >&2
    exit 1
fi
echo "$deb"
