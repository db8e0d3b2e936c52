#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need.
# Quiet and quick when everything is there already.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev clang-format lld shellcheck
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev
    libfreetype-dev libfontconfig-dev libpng-dev libcairo2-dev libsdl2-dev libx11-dev fonts-liberation fonts-liberation2 fonts-nanum xvfb xauth
    dbus-daemon libsystemd-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
