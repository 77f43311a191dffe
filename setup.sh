#!/bin/sh
# Installs the Debian 12 packages Tutelio needs to build, test and run. Idempotent: installs only what is
# missing, and refreshes the package lists only when it has something to install.
set -eu

PACKAGES="
cmake
ninja-build
g++
pkg-config
qt6-base-dev
qt6-base-dev-tools
qt6-translations-l10n
firebird-dev
libfbclient2
firebird3.0-server-core
firebird3.0-server
libbenchmark-dev
fonts-liberation2
fonts-dejavu-core
fonts-dejavu-extra
fonts-wine
poppler-utils
libzip-dev
libsodium-dev
breeze-icon-theme
libqt6svg6
qt6-svg-dev
desktop-file-utils
appstream
groff-base
dpkg-dev
file
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installo:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
