#!/bin/bash
# crash-campaign.sh BUILD_DIR [ROUNDS]
#
# Kills writers of the database with SIGKILL at random moments and checks that nothing they were told was
# saved is lost and that the database always opens again:
#  posts  - a writer adding, changing and posting rows in a loop on one database file, killed ROUNDS times
#           after 0.05 to 1.5 s, the file kept from round to round; after each kill the checker opens it
#           and verifies every acknowledged write;
#  first  - the first start on a file of the older schema (schema update, titolare seeded), killed ROUNDS
#           times after 0 to 1.5 s, each on a fresh copy; after each kill the program opens it again and
#           the checker verifies the rows the file had.
# Prints one line of figures per campaign; the exit code is 1 when anything was lost or failed to open.
set -u
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-100}
bin=$build/bench/CrashCampaign
mkdb=$build/tools/mkdb/tutelio-mkdb
[ -x "$mkdb" ] || mkdb=$(find "$build" -name tutelio-mkdb -type f | head -1)
source=$(cd "$(dirname "$0")/../.." && pwd)
program=$(find "$build" -path '*/db/privacydb.fdb' | head -1)
program=$(dirname "$(dirname "$program")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings() {
    cat > "$1/tutelio.ini" <<INI
[MainData]
FormVersion=0
HideFirst_Checked=False
RedQLF_Text=Consulente privacy
RedRagSoc_Text=Dott.ssa Elena Vitali
TitNascita_Text=Treviso
TitPSWD_Text=s3greta!
TitRagSog_Text=Sig. Marco Bellin
TitUID_Text=mbellin
TitData_Date=25569
Initialized=$2
INI
    chmod 600 "$1/tutelio.ini"
}

fresh() { # folder, database file to put in it
    rm -rf "$1"; mkdir -p "$1/db"
    cp "$2" "$1/db/privacydb.fdb"; chmod 600 "$1/db/privacydb.fdb"
    cp "$program"/db/update_*.sql "$program/db/esempio.fdb" "$1/db/"
}

status=0
pause() { awk -v lo="$1" -v hi="$2" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.3f", lo + rand() * (hi - lo) }'; }

# posts
folder=$work/posts
fresh "$folder" "$program/db/privacydb.fdb"
settings "$folder" True
: > "$work/acks"
lost_rounds=0; failed_opens=0; acknowledged=0
for ((i = 1; i <= rounds; i++)); do
    "$bin" post "$folder" >> "$work/acks" 2> "$work/post.err" &
    pid=$!
    sleep "$(pause 0.05 1.5)"
    kill -9 $pid 2> /dev/null; wait $pid 2> /dev/null
    out=$("$bin" check "$folder" "$work/acks"); rc=$?
    case $rc in
        0) ;;
        1) lost_rounds=$((lost_rounds + 1)); echo "round $i: $out" ;;
        *) failed_opens=$((failed_opens + 1)); echo "round $i: $out" ;;
    esac
done
acknowledged=$(grep -c . "$work/acks")
echo "posts: $rounds kills, $acknowledged acknowledged writes, $lost_rounds rounds lost data, $failed_opens failed to open; last check: $out"
[ $lost_rounds -eq 0 ] && [ $failed_opens -eq 0 ] || status=1

# first start on a file of the older schema
legacy=$work/legacy.fdb
"$mkdb" "$legacy" "$source/sql/legacy_schema.sql" "$source/sql/shipped.sql" "$source/sql/project.sql" > /dev/null || exit 2
: > "$work/none"
fresh "$work/reference" "$legacy"
settings "$work/reference" False
reference=$("$bin" check "$work/reference" "$work/none" | sed 's/.*, structures/structures/')
killed=0; completed=0; failed=0
for ((i = 1; i <= rounds; i++)); do
    folder=$work/first
    fresh "$folder" "$legacy"
    settings "$folder" False
    "$bin" first "$folder" > "$work/first.out" 2>&1 &
    pid=$!
    sleep "$(pause 0 1.5)"
    if kill -9 $pid 2> /dev/null; then killed=$((killed + 1)); fi
    wait $pid 2> /dev/null
    grep -q OPEN "$work/first.out" && completed=$((completed + 1))
    out=$("$bin" check "$folder" "$work/none")
    if [ $? -ne 0 ] || [ "${out#*, structures}" != "${reference#structures}" ]; then
        failed=$((failed + 1)); echo "first start round $i: $out (expected $reference)"
    fi
done
echo "first start: $rounds rounds, $killed killed before the end, $completed finished first, $failed failed to open again with the rows of an uninterrupted start ($reference)"
[ $failed -eq 0 ] || status=1
exit $status
