#!/usr/bin/env bash
# Checks the headless run driver end to end: bad input and a second run of a
# project are refused with exit status 2, a message on standard error and
# nothing written; a stored project
# is expanded, its counters printed, the user's site left as it was.
# Usage: tools/tovalin_run_test.sh BIN_DIR (the build's bin/, with the data files)
set -euo pipefail

bin=$(cd "$1" && pwd)
work=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$work" "$logs"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

snapshot() { (cd "$work" && find . -type f -exec md5sum {} + | sort); }

site=$work/site
app=$work/app
store=$app/0001_store

# The site generator's --help prints its usage and makes nothing.
(cd "$work" && "$bin/tovalin-make-site" --help > "$logs/out") || fail "tovalin-make-site --help failed"
grep -q '^usage: tovalin-make-site FOLDER' "$logs/out" || fail "no usage from --help: $(cat "$logs/out")"
[ -z "$(ls -A "$work")" ] || fail "--help made $(ls -A "$work")"
"$bin/tovalin-make-site" "$site" --pages 30 --per-folder 8 --bytes 1000 > /dev/null
# project [ARGS]: (re)writes parts of project 0001's store.
project() { "$bin/tovalin-make-site" --project "$app" 1 "$@"; }
keywords=(--keyword rates --keyword mortgage --keyword refinance)
project --name 'Driver test' --domain example.com --site "$site" "${keywords[@]}"
(cd "$bin" && cp ./*.lst ./*.html "$app/")

# refused DESCRIPTION ARGS...: exit 2, a message, no output, nothing written.
refused() {
  local what=$1
  shift
  local before rc
  before=$(snapshot)
  set +e
  "$bin/tovalin-run" "$@" > "$logs/out" 2> "$logs/err"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "$what: exit status $rc, not 2"
  [ -s "$logs/err" ] || fail "$what: no message on standard error"
  [ ! -s "$logs/out" ] || fail "$what: printed $(cat "$logs/out")"
  [ "$(snapshot)" = "$before" ] || fail "$what: something was written"
}

refused "no arguments"
grep -q "files put into it by hand are removed" "$logs/err" || fail "the usage does not say the new site is emptied"
refused "a bad seed" "$app" 1 --seed x
refused "no such folder" "$work/missing" 1
refused "no such project" "$app" 2
refused "not a project number" "$app" abc

rm "$store/0001.dir"
refused "no site folder saved" "$app" 1
project --site "$work/gone"
refused "a site folder that is missing" "$app" 1
project --site "$work"
refused "a site folder that holds the program's folder" "$app" 1
project --site "$site"

# Another run of the project holds its lock: this script stands in for it, on
# a descriptor of its own, so no child outlives it holding the lock (or the
# pipe of whoever waits for this script's output).
exec {lock_fd}> "$store/.tovalin.lock"
flock -n "$lock_fd" || fail "could not take the project's lock"
refused "another run of the project going on" "$app" 1
grep -q "another run" "$logs/err" || fail "no word of the other run: $(cat "$logs/err")"
flock -u "$lock_fd"
exec {lock_fd}>&-
rm -f "$store/.tovalin.lock"

rm "$store/0001.key"
refused "no keyword list" "$app" 1
project --keyword ''
refused "an empty keyword list" "$app" 1
project "${keywords[@]}"

# Keywords that cannot be part of a file name, and numbers of keywords per
# name that the desktop refuses: refused, with the reason.
long_keyword=$(printf 'k%.0s' $(seq 256))
for bad in "rates/mortgage:a '/'" $'tab\there:a control character' "$long_keyword:256 bytes long" "..:names a folder"; do
  project --keyword rates --keyword "${bad%:*}"
  refused "the keyword ${bad#*:}" "$app" 1
  grep -q "cannot be part of a file name: .*${bad#*:}" "$logs/err" || fail "no reason given: $(cat "$logs/err")"
done
# A keyword list that is not text is refused, naming the line that shows it.
printf 'rates\r\nra\0tes\r\n' > "$store/0001.key"
refused "a keyword list that is not text" "$app" 1
grep -q "is not a text file: line 2" "$logs/err" || fail "no line named: $(cat "$logs/err")"
project "${keywords[@]}"
for bad in "-2:is negative" "many:is not a number" "2.5:is not a whole number from 0 to 99"; do
  project --keywords-per-name "${bad%%:*}"
  refused "keywords per name ${bad%%:*}" "$app" 1
  grep -q "keywords per file name .*${bad#*:}" "$logs/err" || fail "no reason given: $(cat "$logs/err")"
done
project --keywords-per-name 3

# A stored domain that no host name can be, however it got there: refused,
# with the reason the pages give, and a huge one at once, quoted by its start.
bad_domain() { # REASON: the domain is in $store/0001.dom
  refused "the domain ($1)" "$app" 1
  grep -q "domain name of project 0001 .*is not a domain name: .*$1" "$logs/err" ||
    fail "no reason given: $(head -c 300 "$logs/err")"
  [ "$(wc -c < "$logs/err")" -lt 1000 ] || fail "the whole domain was printed"
}
printf -- '-x-.com[]\r\n' > "$store/0001.dom"
bad_domain "cannot begin or end with a hyphen"
{ head -c 70 /dev/zero | tr '\0' a; printf '_b.com[]\r\n'; } > "$store/0001.dom"
bad_domain "hyphens and dots only"
{ head -c 1000000 /dev/zero | tr '\0' a; printf '.com[]\r\n'; } > "$store/0001.dom"
bad_domain "holds at most 253"
project --domain example.com
# A damaged filter list would have the run process nothing.
printf 'GIF89a\x01\x1b' > "$store/filters.lst"
refused "a damaged filter list" "$app" 1
grep -q "file-extension filters cannot be read" "$logs/err" || fail "no reason given: $(cat "$logs/err")"
rm "$store/filters.lst"

# A good run.
site_before=$(cd "$site" && find . -type f -exec md5sum {} + | sort)
"$bin/tovalin-run" "$app" 0001 --seed 7 > "$logs/out" 2> "$logs/err" || fail "the run failed: $(cat "$logs/err")"
captions=$(sed 's/: [0-9]*$//' "$logs/out")
expected="Files Processed
Pages added to site
Keywords added to site
Internal Links Processed
External Links Found
Broken Links Found
Media Links Found
Media Files Found"
[ "$captions" = "$expected" ] || fail "the counters printed: $(cat "$logs/out")"
grep -qx 'Files Processed: 30' "$logs/out" || fail "$(cat "$logs/out")"
grep -qx 'Pages added to site: 600' "$logs/out" || fail "$(cat "$logs/out")"
[ "$(cd "$site" && find . -type f -exec md5sum {} + | sort)" = "$site_before" ] || fail "the user's site changed"
[ -f "$app/0001/index.htm" ] || fail "no new site"
[ -f "$store/report.html" ] || fail "no summary report"
outside=$(cd "$app" && find . -type f -newer "$store/0001.key" ! -path './0001/*' ! -path './0001_store/*')
[ -z "$outside" ] || fail "written outside the project's folders: $outside"
# A site folder reached through a link, or named with "/./", is expanded
# where it really is, as the desktop takes it.
ln -s "$site" "$work/www"
for named in "$work/www" "$work/./site"; do
  project --site "$named"
  "$bin/tovalin-run" "$app" 0001 --seed 7 > "$logs/out" 2> "$logs/err" || fail "$named: $(cat "$logs/err")"
  grep -qx 'Files Processed: 30' "$logs/out" || fail "$named: $(cat "$logs/out")"
  grep -q "$site/" "$store/report.html" || fail "$named: the report does not name the real site folder"
done
project --site "$site"
rm "$work/www"
# A keyword list an older version wrote in Latin-1 gives the keywords the
# keyword page shows: "caf\xe9" is "café" in UTF-8 in the new names.
printf 'caf\xe9\r\n' > "$store/0001.key"
"$bin/tovalin-run" "$app" 0001 --seed 7 > "$logs/out" 2> "$logs/err" || fail "Latin-1 keywords: $(cat "$logs/err")"
[ -n "$(LC_ALL=C find "$app/0001" -name "*-caf$(printf '\xc3\xa9')*" -print -quit)" ] || fail "no name holds the keyword as UTF-8"
[ -z "$(LC_ALL=C find "$app/0001" -name "*$(printf '\xe9')*" -print -quit)" ] || fail "a name holds the keyword's Latin-1 byte"
project "${keywords[@]}"
echo "tovalin-run: all checks passed"
