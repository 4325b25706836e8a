#!/usr/bin/env bash
# Installs the packages that building, running and testing Orvane need, skipping those
# already present. Safe to run any number of times.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  libglib2.0-dev
  breeze-icon-theme fonts-dejavu-core
  xvfb xauth xdotool xclip dbus-daemon dbus-bin xdg-utils
  at-spi2-core python3-pyatspi
  trash-cli imagemagick
  libfuse3-dev fuse3
  pkexec polkitd
  qt6-wayland sway grim
  clang-format
  rapidjson-dev zlib1g-dev libzstd-dev zstd
  ncdu gdu
  librsvg2-bin desktop-file-utils appstream dpkg-dev file man-db groff-base
  locales
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run in en_US.UTF-8 (dates, digit grouping), which a minimal system has not generated.
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
  echo "Generating the en_US.UTF-8 locale"
  $sudo localedef -i en_US -f UTF-8 en_US.UTF-8
fi
