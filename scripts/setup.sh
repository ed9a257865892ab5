#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libssl-dev nlohmann-json3-dev libsqlite3-dev
  libspdlog-dev libcli11-dev libcurl4-openssl-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-quicksand time
  clang libclang-rt-14-dev
  mono-mcs mono-runtime
  libnotify-dev dbus-daemon python3-dbus python3-gi python3-matplotlib
  xvfb xauth xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
source "$(dirname "${BASH_SOURCE[0]}")/apt-update.sh"
apt_update
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
