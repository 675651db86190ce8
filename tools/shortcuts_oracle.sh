#!/usr/bin/env bash
# Expands the benchmark's generated site of PAGES pages twice, once with the
# run's shortcuts and once without (tovalin-run --no-shortcuts), then the new
# site as a site of its own the same two ways, and fails unless each pair of
# new sites and link records is the same byte for byte.
#   tools/shortcuts_oracle.sh build/bin WORK [PAGES]
# WORK is emptied and reused.
set -euo pipefail

bin=$(cd "$1" && pwd)
work=$2
pages=${3:-1000}

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# expand NUMBER SITE NAME [option]: project NUMBER over SITE, its new site
# and records kept as NAME.
expand() {
  local app=$work/app-$3
  mkdir -p "$app"
  (cd "$bin" && cp -r ./*.lst ./*.html imgs "$app/")
  "$bin/tovalin-make-site" --project "$app" "$1" --name Oracle --domain example.com --site "$2" \
    --keyword 'mortgage rates' --keyword refinance --keyword 'home loan' --keyword equity --keyword lender \
    --keywords-per-name 3 --corvane off
  local number
  number=$(printf '%04d' "$1")
  "$bin/tovalin-run" "$app" "$1" --seed 1 ${4:-} > "$work/$3.counters"
  mv "$app/$number" "$work/$3"
  mkdir -p "$work/$3.records"
  cp "$app/${number}_store"/*.sav "$work/$3.records/" 2> /dev/null || true
  rm -f "$work/$3.records/variables.sav"
}

# same A B: the two runs wrote the same.
same() {
  diff -r --no-dereference "$work/$1" "$work/$2" > /dev/null || { echo "the new sites differ: $1 $2" >&2; exit 1; }
  diff -r "$work/$1.records" "$work/$2.records" > /dev/null || { echo "the records differ: $1 $2" >&2; exit 1; }
  cmp -s "$work/$1.counters" "$work/$2.counters" || { echo "the counters differ: $1 $2" >&2; exit 1; }
  echo "same: $1 and $2 ($(find "$work/$1" -type f | wc -l) files)"
}

"$bin/tovalin-make-site" "$work/site" --pages "$pages" --internal 20 --external 5 --broken 2 --media 3 \
  --bytes 4096 --per-folder 20 --max-per-folder 300 --subfolders 6 --seed 1 \
  > /dev/null
sleep 1  # long enough unchanged for the run to keep what it reads
expand 1 "$work/site" fast
expand 1 "$work/site" plain --no-shortcuts
same fast plain

# The new site as a site: its keyworded names stand where the copies go.
cp -r "$work/fast" "$work/expanded"
sleep 1
expand 2 "$work/expanded" again-fast
expand 2 "$work/expanded" again-plain --no-shortcuts
same again-fast again-plain
