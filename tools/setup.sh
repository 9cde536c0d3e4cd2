#!/usr/bin/env bash
# Installs what the build, the programs and the tests need (Debian packages only), then
# configures and builds into build/ (or the folder given as $1, with extra CMake args after it).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libudev-dev libpulse-dev libx11-dev libxtst-dev libfontconfig-dev
  xvfb xauth xdotool x11-xserver-utils trayer pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei python3 python3-pyatspi at-spi2-core dbus dbus-x11
  qt6-translations-l10n openbox x11-utils strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  . tools/apt-get-waiting.sh
  apt_get update -q
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
