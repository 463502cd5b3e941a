#!/usr/bin/env bash
# Installs the Debian packages that the build needs, only when one is missing.
# Usage: scripts/deps.sh [build|fuzz]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libc-bin libpcre2-dev
          qt6-base-dev fonts-ipafont-gothic libsdl2-dev libxcb1-dev
          xvfb xauth x11-xkb-utils x11-xserver-utils xdotool openbox picom imagemagick trayer python3 xclip)
if [[ "${1:-build}" == fuzz ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
