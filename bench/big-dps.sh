#!/bin/sh
# The DPS of an office with many processing operations: copies of the sample database with 1,000 and 10,000
# rows in TRATTAMENTO (the DPS's processing table), written by tutelio-genera as PDF and as ODT, one process
# each, timed with /usr/bin/time. Rounds alternate the commands so that the machine's load falls on all of
# them alike; the median of each is reported. Then the ratios against their limits:
#   - ten times the rows: at most 11 times the wall time and 10 times the peak memory (PDF and ODT);
#   - the 10,000-row DPS to PDF: a peak under 200 MB;
#   - the 1,000-row DPS to PDF: at most a tenth of LibreOffice's time to convert our RTF of it to PDF (only
#     when soffice is installed: apt-get install libreoffice-writer-nogui).
#
#   bench/big-dps.sh [BUILD_DIR] [ROUNDS]     (default build, 5 rounds; needs isql-fb: firebird3.0-utils)
set -eu

build=${1:-build}
rounds=${2:-5}
genera="$build/tutelio/tutelio-genera"
[ -x "$genera" ] || { echo "no $genera: build first" >&2; exit 1; }
command -v isql-fb >/dev/null || { echo "isql-fb is not installed (apt-get install firebird3.0-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }
office=$(command -v soffice || true)

work=$(mktemp -d)
case "$work" in *" "*) echo "the temporary folder has a space in its path" >&2; exit 1 ;; esac
trap 'rm -rf "$work"' EXIT

# A copy of the sample database with `rows` processing operations in all (the sample has 7).
database() {
    rows=$1
    cp "$build/tutelio/db/esempio.fdb" "$work/t$rows.fdb"
    cat >"$work/t$rows.sql" <<EOF
set term ^;
execute block as declare i integer = 0; begin while (i < $rows - 7) do begin
insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, UBICAZIONEFISICA,
  COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID)
values (1, 'Trattamento ' || :i || ': gestione delle pratiche dei clienti e della corrispondenza',
  'Clienti, fornitori e loro referenti', 2 + mod(:i, 4),
  'Gestionale sul server SRV-01, cartella condivisa della struttura', 'Uffici al primo piano, armadi chiusi a chiave',
  'Copia giornaliera su NAS e settimanale su disco esterno cifrato', 'Armadio ignifugo della direzione',
  201 + mod(:i, 5), 'PC-0' || mod(:i, 7) || ', SRV-01', 201 + mod(:i + 1, 5)); i = i + 1; end end^
set term ;^
commit;
EOF
    isql-fb -user SYSDBA "$work/t$rows.fdb" -i "$work/t$rows.sql" >"$work/isql.log" 2>&1 ||
        { cat "$work/isql.log" >&2; exit 1; }
}

# Appends "seconds kilobytes" of one run of the command to the file `record`; a failure stops the bench.
measure() {
    record=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; exit 1; }
    cat "$work/time.txt" >>"$record"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# the commands as /usr/bin/time runs them: no shell functions
ours() { echo env -u DISPLAY -u WAYLAND_DISPLAY "$genera" --db "$work/t$1.fdb" --output "$work/dps$1.$2"; }
# a profile of its own, made by the warm-up run, so that no round pays for creating one
libreoffice() {
    echo "$office" -env:UserInstallation="file://$work/profile" --headless --convert-to pdf \
        --outdir "$work/office" "$work/dps1000.rtf"
}

database 1000
database 10000
"$genera" --db "$work/t1000.fdb" --output "$work/dps1000.rtf"
# warm-up: the file caches and LibreOffice's profile
$(ours 1000 pdf) && $(ours 1000 odt)
[ -z "$office" ] || $(libreoffice) >/dev/null 2>&1

i=0
while [ "$i" -lt "$rounds" ]; do
    for rows in 1000 10000; do
        for format in pdf odt; do
            measure "$work/$format$rows.txt" $(ours "$rows" "$format")
        done
    done
    [ -z "$office" ] || measure "$work/office.txt" $(libreoffice)
    i=$((i + 1))
done

seconds() { cut -d' ' -f1 "$1" | median; }
megabytes() { cut -d' ' -f2 "$1" | median | awk '{ printf "%.0f", $1 / 1024 }'; }
# verdict MEASURED LIMIT: "met" when the measured figure is at most the limit
verdict() { awk -v m="$1" -v l="$2" 'BEGIN { print (m <= l) ? "met" : "not met" }'; }

echo "median of $rounds rounds, one process each"
for format in pdf odt; do
    for rows in 1000 10000; do
        echo "$format, $rows rows: $(seconds "$work/$format$rows.txt") s, $(megabytes "$work/$format$rows.txt") MB"
    done
done
for format in pdf odt; do
    time=$(awk -v a="$(seconds "$work/${format}10000.txt")" -v b="$(seconds "$work/${format}1000.txt")" \
        'BEGIN { printf "%.1f", a / b }')
    memory=$(awk -v a="$(megabytes "$work/${format}10000.txt")" -v b="$(megabytes "$work/${format}1000.txt")" \
        'BEGIN { printf "%.1f", a / b }')
    echo "$format, 10,000 against 1,000 rows: $time times the time (at most 11: $(verdict "$time" 11))," \
        "$memory times the memory (at most 10: $(verdict "$memory" 10))"
done
peak=$(megabytes "$work/pdf10000.txt")
echo "pdf, 10,000 rows: peak $peak MB (under 200: $(verdict "$peak" 199))"
if [ -n "$office" ]; then
    theirs=$(seconds "$work/office.txt")
    ratio=$(awk -v a="$(seconds "$work/pdf1000.txt")" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
    echo "pdf, 1,000 rows: LibreOffice converting our RTF takes $theirs s; ours / LibreOffice = $ratio" \
        "(at most 0.10: $(verdict "$ratio" 0.10))"
else
    echo "pdf, 1,000 rows against LibreOffice: soffice is not installed, not measured"
fi
