#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev qt6-translations-l10n
  unixodbc unixodbc-dev libsqliteodbc tdsodbc
  libsqlite3-dev sqlite3 libicu-dev
  libzip-dev libssl-dev libcurl4-openssl-dev python3-pyftpdlib libxlsxwriter-dev libtiff-dev
  python3 python3-dbfread
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  xvfb xauth fonts-dejavu-core fonts-liberation2 locales
  poppler-utils libtiff-tools unrtf python3-openpyxl qt6-image-formats-plugins
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Another apt run (an unattended upgrade, a second build) may hold the lock for a while.
apt_retry() {
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 "$@" && return 0
    echo "apt-get $1 failed (attempt $attempt), retrying" >&2
    sleep 15
  done
  return 1
}

if [ ${#missing[@]} -gt 0 ]; then
  apt_retry update -qq
  apt_retry install -y -qq --no-install-recommends "${missing[@]}"
fi

# Hungarian collation and dates need the hu_HU locale.
if ! locale -a 2>/dev/null | grep -qi '^hu_HU.utf8$'; then
  as_root sed -i 's/^# *hu_HU.UTF-8 UTF-8/hu_HU.UTF-8 UTF-8/' /etc/locale.gen
  as_root locale-gen >/dev/null
fi
