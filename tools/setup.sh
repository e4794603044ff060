#!/usr/bin/env bash
# Installs everything the build and the tests need, and fetches the luabind
# sources into .deps/. Safe to run again: it only does what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/.deps"

SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libfontconfig1-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libcurl4-gnutls-dev
    liblua5.1-0-dev lua-bitop-dev libusb-1.0-0-dev libboost-dev
    fonts-dseg fonts-dejavu-core adwaita-icon-theme
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick x11-utils xdg-utils desktop-file-utils shared-mime-info openbox
    lilv-utils jalv jackd2 python3
    dpkg-dev
    clang libclang-rt-dev lld
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# luabind 0.9.1 source, from the distribution's own source package.
if [ ! -f "$deps/luabind/src/class.cpp" ]; then
    mkdir -p "$deps"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/src"
    echo "deb-src http://deb.debian.org/debian bookworm main" > "$work/sources.list.d/luabind-src.list"
    aptopts=(-o "Dir::Etc::SourceList=/dev/null"
             -o "Dir::Etc::SourceParts=$work/sources.list.d"
             -o "Dir::State::Lists=$work/lists")
    apt-get "${aptopts[@]}" update
    (cd "$work/src" && apt-get "${aptopts[@]}" source --download-only luabind)
    dsc="$(ls "$work/src"/luabind_*.dsc | head -n 1)"
    rm -rf "$deps/luabind.tmp"
    dpkg-source --no-check -x "$dsc" "$deps/luabind.tmp" >/dev/null
    rm -rf "$deps/luabind"
    mv "$deps/luabind.tmp" "$deps/luabind"
    echo "setup: luabind sources in $deps/luabind"
fi

echo "setup: ready"
