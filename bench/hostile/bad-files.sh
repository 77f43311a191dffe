#!/bin/bash
# bad-files.sh BUILD_DIR
#
# Gives tutelio-genera hostile files in place of each file it reads (the database, the template, the settings,
# the letters' layout and a letter): missing, empty, a folder, a link to /dev/zero, a named pipe, random bytes,
# a truncated copy, 100 MB of text, unreadable. Every run must end within 60 s and 1 GB, with exit code 0 or
# 1 (never a crash or a signal), and when it fails its message on stderr must be Italian only (no line of the
# engine's English). Prints one line per case and a summary; the exit code is 1 when any case misbehaved.
set -u
build=$(cd "${1:?build folder}" && pwd)
program=$(dirname "$(dirname "$(find "$build" -path '*/db/privacydb.fdb' | head -1)")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
genera=$work/program/tutelio-genera
sample=$work/program/db/esempio.fdb
head -c 200000 /dev/urandom > "$work/random.bin"

# breaks FILE in the way named; the original is kept in FILE.orig
spoil() {
    local file=$1 how=$2
    [ -e "$file.orig" ] || mv "$file" "$file.orig"
    rm -rf "$file"
    case $how in
        missing) ;;
        empty) : > "$file" ;;
        folder) mkdir "$file" ;;
        devzero) ln -s /dev/zero "$file" ;;
        pipe) mkfifo "$file" ;;
        random) cp "$work/random.bin" "$file" ;;
        truncated) head -c $(( $(stat -c %s "$file.orig") / 2 )) "$file.orig" > "$file" ;;
        huge) yes 'Riga di testo senza fine {\par} [PAGES] <<campo>>' | head -c 100000000 > "$file" ;;
        unreadable) cp "$file.orig" "$file"; chmod 000 "$file" ;;
    esac
    # what root made here is the ordinary user's to read and write, but for the unreadable case
    [ "$how" = unreadable ] || [ -L "$file" ] || [ ! -e "$file" ] || chmod a+rw "$file" 2> /dev/null
}
restore() { rm -rf "$1"; mv "$1.orig" "$1"; }

cases=0; bad=0
run() { # label, genera arguments...
    local label=$1; shift
    cases=$((cases + 1))
    local start=$(date +%s.%N)
    # as an ordinary user when root, so that an unreadable file is unreadable
    local user=()
    [ "$(id -u)" = 0 ] && user=(runuser -u nobody --)
    timeout -s KILL 60 "${user[@]}" prlimit --as=1073741824 -- "$@" > "$work/out" 2> "$work/err"
    local rc=$?
    local took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
    local verdict=ok
    if [ $rc -ne 0 ] && [ $rc -ne 1 ]; then verdict="exit $rc"; fi
    if [ $rc -eq 1 ] && grep -qiE '\<(the|error|unable|cannot|failed|operation|not defined|no such)\>' "$work/err"; then verdict="english"; fi
    if [ $rc -eq 1 ] && ! [ -s "$work/err" ]; then verdict="silent"; fi
    [ "$verdict" = ok ] || bad=$((bad + 1))
    printf '%-34s rc %s %6ss %-8s %s\n' "$label" $rc "$took" "$verdict" "$(head -c 150 "$work/err" | tr '\n' ' ')"
}

[ "$(id -u)" = 0 ] && chmod -R a+rwX "$work" && chmod a+x "$(dirname "$work")"

for how in missing empty folder devzero pipe random truncated huge unreadable; do
    spoil "$sample" $how
    run "database $how" "$genera" --db "$sample" --output "$work/out.pdf"
    restore "$sample"
    spoil "$work/program/lettere.frf" $how
    run "letters layout $how" "$genera" --db "$sample" --document lettere --output "$work/out.pdf"
    restore "$work/program/lettere.frf"
    spoil "$work/program/dps/incaricato_lettera.rtf" $how
    run "letter $how" "$genera" --db "$sample" --document lettere --output "$work/out.pdf"
    restore "$work/program/dps/incaricato_lettera.rtf"
    cp "$work/random.bin" "$work/template.rtf"
    spoil "$work/template.rtf" $how
    run "template $how" "$genera" --db "$sample" --template "$work/template.rtf" --output "$work/out.pdf"
    rm -rf "$work/template.rtf" "$work/template.rtf.orig"
    printf '[Redattore]\nNome=Prova\n' > "$work/settings.ini"
    spoil "$work/settings.ini" $how
    run "settings $how" "$genera" --db "$sample" --settings "$work/settings.ini" --output "$work/out.pdf"
    rm -rf "$work/settings.ini" "$work/settings.ini.orig"
done
echo "bad files: $cases cases, $bad misbehaved"
[ $bad -eq 0 ]
