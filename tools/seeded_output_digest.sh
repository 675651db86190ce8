#!/usr/bin/env bash
# Prints one digest line per file that tovalin-run writes with --seed 7, for a
# copy of the Debian reference (when it is installed) and for a generated site.
# Two builds that write the same output print the same lines, so a change that
# should keep the output can be checked with:
#   tools/seeded_output_digest.sh build-old/bin WORK > before.txt
#   tools/seeded_output_digest.sh build/bin WORK > after.txt && diff before.txt after.txt
# WORK is emptied and reused; give the same WORK both times, since the site
# folder's path is written into the output. Lines with a date or time in them
# are left out of the digest.
set -euo pipefail

bin=$(cd "$1" && pwd)
work=$2
reference=/usr/share/debian-reference

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
app=$work/app
mkdir -p "$app"
(cd "$bin" && cp ./*.lst ./*.html "$app/")

# project NUMBER SITE_FOLDER
project() {
  "$bin/tovalin-make-site" --project "$app" "$1" --name "Seeded $1" --domain example.com --site "$2" \
    --keyword rates --keyword mortgage --keyword refinance --keyword loan
  "$bin/tovalin-run" "$app" "$1" --seed 7 > "$work/$1.counters"
}

if [ -d "$reference" ]; then
  cp -r "$reference" "$work/reference"
  project 0001 "$work/reference"
fi
"$bin/tovalin-make-site" "$work/generated" --pages 400 --per-folder 30 --seed 3 > /dev/null
project 0002 "$work/generated"

cd "$work"
for f in $(find app ./*.counters -type f | sort); do
  # Report pages carry the date and time of the run; those lines do not count.
  printf '%s %s\n' "$(grep -avE '[0-9]{1,2}:[0-9]{2}:[0-9]{2}|[0-9]{4}-[0-9]{2}-[0-9]{2}' "$f" | md5sum | cut -d' ' -f1)" "$f"
done
