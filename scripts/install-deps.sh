#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the tools
# need and is missing. Quick when everything is there already.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  libsdl2-dev
  libx11-dev
  libfreetype-dev fonts-pc-extra zlib1g-dev
  cc65
  libretro-nestopia retroarch-dev libgme-dev
  xvfb xauth xdotool strace
  imagemagick python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
