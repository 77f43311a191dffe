#!/bin/sh
# The whole tutelio-genera process, start to exit, for the sample DPS as RTF and as PDF, against LibreOffice
# converting the same RTF (soffice --headless --convert-to rtf) in the same run: rounds alternate the three
# commands so that the machine's load falls on all of them alike. Reports the median wall time of each and
# the ratios to LibreOffice; the targets are 40 times faster for RTF and 10 times for PDF.
#
#   bench/genera-startup.sh [BUILD_DIR] [ROUNDS]     (default build, 9 rounds; soffice must be installed)
set -eu

build=${1:-build}
rounds=${2:-9}
genera="$build/tutelio/tutelio-genera"
[ -x "$genera" ] || { echo "no $genera: build first" >&2; exit 1; }
office=$(command -v soffice || true)
[ -n "$office" ] || { echo "soffice is not installed (LibreOffice Writer)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/tutelio/db/esempio.fdb" "$work/esempio.fdb"

# milliseconds of wall time of one run of the command; its output is discarded, a failure stops the bench
ms() {
    start=$(date +%s%N)
    "$@" >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rtf() { "$genera" --db "$work/esempio.fdb" --output "$work/dps.rtf"; }
pdf() { env -u DISPLAY -u WAYLAND_DISPLAY "$genera" --db "$work/esempio.fdb" --output "$work/dps.pdf"; }
# a profile of its own, made by the warm-up run, so that no round pays for creating one
soffice_rtf() {
    "$office" -env:UserInstallation="file://$work/profile" --headless --convert-to rtf --outdir "$work/office" \
        "$work/dps.rtf"
}

# warm-up: the file caches, LibreOffice's profile, and the RTF it converts
rtf >/dev/null 2>&1 && pdf >/dev/null 2>&1 && soffice_rtf >/dev/null 2>&1

: >"$work/rtf.ms"
: >"$work/pdf.ms"
: >"$work/office.ms"
i=0
while [ "$i" -lt "$rounds" ]; do
    ms rtf >>"$work/rtf.ms"
    ms pdf >>"$work/pdf.ms"
    ms soffice_rtf >>"$work/office.ms"
    i=$((i + 1))
done

r=$(median <"$work/rtf.ms")
p=$(median <"$work/pdf.ms")
o=$(median <"$work/office.ms")
echo "median wall over $rounds rounds (ms): tutelio-genera RTF $r, PDF $p; soffice --convert-to rtf $o"
awk -v r="$r" -v p="$p" -v o="$o" 'BEGIN {
    printf "RTF: 1/%.1f of soffice (target 1/40 or better)\n", o / r
    printf "PDF: 1/%.1f of soffice (target 1/10 or better)\n", o / p
}'
