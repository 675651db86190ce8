#!/usr/bin/env bash
# Checks the headless run driver end to end: bad input and a second run of a
# project are refused with exit status 2, a message on standard error and
# nothing written; a stored project
# is expanded, its counters printed, the user's site left as it was.
# Usage: tools/tovalin_run_test.sh BIN_DIR (the build's bin/, with the data files)
set -euo pipefail

bin=$1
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
"$bin/tovalin-make-site" "$site" --pages 30 --per-folder 8 --bytes 1000 > /dev/null
mkdir -p "$app/0001" "$store"
(cd "$bin" && cp ./*.lst ./*.html "$app/")
printf 'Driver test[]\r\n' > "$store/0001.name"
printf 'example.com[]\r\n' > "$store/0001.dom"
printf '%s/[]\r\n' "$site" > "$store/0001.dir"
printf 'rates\r\nmortgage\r\nrefinance\r\n' > "$store/0001.key"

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
refused "a bad seed" "$app" 1 --seed x
refused "no such folder" "$work/missing" 1
refused "no such project" "$app" 2
refused "not a project number" "$app" abc

mv "$store/0001.dir" "$logs/dir"
refused "no site folder saved" "$app" 1
printf '%s/[]\r\n' "$work/gone" > "$store/0001.dir"
refused "a site folder that is missing" "$app" 1
printf '%s/[]\r\n' "$work" > "$store/0001.dir"
refused "a site folder that holds the program's folder" "$app" 1
mv "$logs/dir" "$store/0001.dir"

# Another run of the project holds its lock (flock(1) stands in for it).
flock "$store/.tovalin.lock" sleep 30 &
holder=$!
for _ in $(seq 50); do flock -n "$store/.tovalin.lock" true || break; sleep 0.1; done
refused "another run of the project going on" "$app" 1
grep -q "another run" "$logs/err" || fail "no word of the other run: $(cat "$logs/err")"
kill "$holder"
wait "$holder" 2> /dev/null || true
rm -f "$store/.tovalin.lock"

mv "$store/0001.key" "$logs/key"
refused "no keyword list" "$app" 1
printf '\r\n' > "$store/0001.key"
refused "an empty keyword list" "$app" 1
mv "$logs/key" "$store/0001.key"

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
echo "tovalin-run: all checks passed"
