#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6widgets6 libqt6printsupport6 libqt6test6 qt6-qpa-plugins
  libsqlite3-dev sqlite3
  libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev
  fonts-liberation
  qt6-translations-l10n
  xvfb xauth x11-utils
  xdotool x11-xkb-utils openbox icewm
  util-linux mount
  acl qt6ct
  bindfs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
