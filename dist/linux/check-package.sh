#!/bin/sh
# Builds the Debian package from a configured and built build folder, installs it with apt-get and checks,
# as an ordinary user, what an office would do first: the starters on the PATH, the manual page, and
# tutelio-genera writing the sample DPS as PDF from the user's own copy of the sample database.
#
#   dist/linux/check-package.sh [BUILD_DIR]      (installs the package: as root, or through sudo)
set -eu

build=$(realpath "${1:-build}")
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

rm -f "$build"/tutelio_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/tutelio_*.deb)
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"

home=$(mktemp -d)
trap '$SUDO rm -rf "$home"' EXIT
$SUDO chown nobody "$home"
as_user() {
    $SUDO setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$home" PATH=/usr/bin:/bin "$@"
}

as_user sh -c 'cd "$HOME" && command -v tutelio && command -v tutelio-genera && tutelio-genera --version'
test -f /usr/share/man/man1/tutelio-genera.1.gz
test -f /usr/share/applications/it.norvallo.Tutelio.desktop
test -f /usr/share/icons/hicolor/scalable/apps/it.norvallo.Tutelio.svg
# the installed program folder stays read-only for users: each one works on a copy
as_user sh -c 'mkdir -p "$HOME/dati" && cp /usr/lib/tutelio/db/esempio.fdb "$HOME/dati/esempio.fdb" &&
    cd / && tutelio-genera --db "$HOME/dati/esempio.fdb" --output "$HOME/dps.pdf"'
pages=$(pdfinfo "$home/dps.pdf" | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -gt 10 ] || { echo "the sample DPS has ${pages:-no} pages" >&2; exit 1; }
echo "Pacchetto $(basename "$deb") installato; DPS di esempio in PDF di $pages pagine scritto da un utente."
