#!/usr/bin/env bash
# Runs tovalin-run where things go wrong, and checks what each run leaves:
# a 20 MB tmpfs as the new site, a read-only new-site folder, kill -9 at random
# moments followed by a second run, SIGTERM, two runs at once, and a site
# folder swapped for a symbolic link while the run goes on. After each: the
# site is unchanged, nothing outside the project's folders changed, the record
# files are in step, the counters match the files and the links to copies
# (after a whole run, every link) reach files (tools/chaos_check.py).
# Needs root (mount). Not part of the test run.
# Usage: tools/chaos.sh BIN_DIR [PAGES]   (BIN_DIR: the build's bin/)
set -uo pipefail

bin=$(cd "$1" && pwd)
pages=${2:-1500}
tools=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "chaos.sh: needs root (it mounts a tmpfs and a read-only bind)" >&2; exit 2; }
work=$(mktemp -d /tmp/tovalin-chaos.XXXXXX)
logs=$(mktemp -d /tmp/tovalin-chaos-logs.XXXXXX)
app=$work/app
site=$work/site
outside=$work/outside
cleanup() {
  mountpoint -q "$app/0001" 2> /dev/null && umount "$app/0001"
  rm -rf "$work" "$logs"
}
trap cleanup EXIT

passed=0
failed=0
ok() { echo "  ok: $*"; }
bad() {
  echo "  FAIL: $*"
  case_failed=1
}

"$bin/tovalin-make-site" "$site" --pages "$pages" --per-folder 50 --bytes 3000 > /dev/null
mkdir -p "$outside/inner"
echo "OUTSIDE-MARK <a href=\"inner.htm\">x</a>" > "$outside/page.htm"
echo "OUTSIDE-MARK" > "$outside/inner/inner.htm"
# The folder to swap: the last one the walk reaches.
swapped=$(cd "$site" && find . -mindepth 1 -maxdepth 1 -type d | sort | tail -1 | cut -c3-)

tree_sum() { (cd "$1" && find . -type f -exec md5sum {} + | sort); }
# Everything in the work folder but the project's two folders.
outside_sum() {
  (cd "$work" && find . \( -path ./app/0001 -o -path ./app/0001_store \) -prune -o -type f -print0 |
    sort -z | xargs -0 md5sum)
}
site_before=$(tree_sum "$site")

new_project() {
  mountpoint -q "$app/0001" 2> /dev/null && umount "$app/0001"
  rm -rf "$app"
  "$bin/tovalin-make-site" --project "$app" 1 --name Chaos --domain example.com --site "$site" \
    --keyword rates --keyword mortgage --keyword refinance --keyword home
  (cd "$bin" && cp ./*.lst ./*.html "$app/")
  outside_before=$(outside_sum)
}

# run NAME [ARGS]: tovalin-run in the background; its pid in $run_pid.
start_run() {
  "$bin/tovalin-run" "$app" 0001 > "$logs/$1.out" 2> "$logs/$1.err" &
  run_pid=$!
}
finish_run() {
  wait "$run_pid"
  run_rc=$?
}
random_sleep() {  # between $1 and $2 seconds, in milliseconds' steps
  local ms=$((RANDOM % ($2 - $1 + 1) + $1))
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
}

begin_case() {
  echo "== $*"
  case_failed=0
}
end_case() {
  [ "$(tree_sum "$site")" = "$site_before" ] && ok "the site is unchanged" || bad "the site changed"
  [ "$(outside_sum)" = "$outside_before" ] && ok "nothing outside the project's folders changed" ||
    bad "something outside the project's folders changed"
  if [ "$case_failed" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
check() {  # check NAME [chaos_check options]
  local name=$1
  shift
  if python3 "$tools/chaos_check.py" "$app/0001" "$app/0001_store" "$logs/$name.out" "$@"; then
    ok "records in step, counters match the files, links reach files"
  else
    bad "chaos_check $*"
  fi
}
copies_now() { find "$app/0001" -name '[0-9][0-9][0-9][0-9][0-9][0-9]-*' -type f | wc -l; }

begin_case "a 20 MB tmpfs as the new site"
new_project
mount -t tmpfs -o size=20m tmpfs "$app/0001"
start_run tmpfs
finish_run
[ "$run_rc" -eq 1 ] && ok "exit status 1" || bad "exit status $run_rc, not 1"
grep -q "could not be written" "$logs/tmpfs.err" && ok "the end says what could not be written" ||
  bad "no summary of what could not be written"
check tmpfs --records-match
umount "$app/0001"
end_case

begin_case "a read-only new-site folder"
new_project
mount --bind "$app/0001" "$app/0001" && mount -o remount,ro,bind "$app/0001"
start_run readonly
finish_run
[ "$run_rc" -eq 1 ] && ok "exit status 1" || bad "exit status $run_rc, not 1"
grep -qx "Pages added to site: 0" "$logs/readonly.out" && ok "no pages counted" || bad "$(grep Pages "$logs/readonly.out")"
[ -z "$(ls -A "$app/0001")" ] && ok "nothing written" || bad "files in a read-only folder?"
check readonly --records-match
umount "$app/0001"
end_case

for i in 1 2 3 4 5; do
  begin_case "kill -9 at a random moment ($i), then a second run"
  new_project
  start_run "killed$i"
  random_sleep 20 1500
  kill -9 "$run_pid"
  finish_run
  cut_short=0
  [ -e "$app/0001_store/.tovalin.lock" ] && cut_short=1
  earlier=$(copies_now)
  start_run "again$i"
  finish_run
  [ "$run_rc" -eq 0 ] && ok "the second run ends with 0" || bad "the second run: exit status $run_rc"
  if [ "$cut_short" -eq 1 ]; then
    grep -q "did not finish" "$logs/again$i.err" && ok "the second run says the first did not finish" ||
      bad "the second run said nothing of the first"
  else
    ok "(the first run was killed before it began)"
  fi
  grep -q "incomplete" "$app/0001_store/report.html" && bad "the second run's report says incomplete" ||
    ok "the second run's report is whole"
  check "again$i" --all --records-match --earlier "$earlier"
  end_case
done

begin_case "SIGTERM during the run"
new_project
start_run term
random_sleep 200 400
kill -TERM "$run_pid"
finish_run
if [ "$run_rc" -eq 143 ]; then
  ok "exit status 143"
  grep -q "incomplete" "$logs/term.err" && ok "a message says the run is incomplete" || bad "no message"
  grep -q "incomplete" "$app/0001_store/report.html" && ok "the report says it is incomplete" ||
    bad "the report does not say it is incomplete"
  check term --records-match
else
  [ "$run_rc" -eq 0 ] && ok "(the run ended before the signal)" || bad "exit status $run_rc"
fi
end_case

begin_case "two runs of one project at once"
new_project
start_run first
first_pid=$run_pid
sleep 0.3
start_run second
finish_run
[ "$run_rc" -eq 2 ] && ok "the second run is refused with exit status 2" || bad "the second run: exit status $run_rc"
grep -q "another run" "$logs/second.err" && ok "and says why" || bad "no message: $(cat "$logs/second.err")"
[ ! -s "$logs/second.out" ] && ok "and prints no counters" || bad "it printed counters"
run_pid=$first_pid
finish_run
[ "$run_rc" -eq 0 ] && ok "the first run ends with 0" || bad "the first run: exit status $run_rc"
check first --all --records-match
end_case

begin_case "a site folder swapped for a symbolic link to an outside folder during the run"
new_project
start_run swap
random_sleep 100 600
mv "$site/$swapped" "$work/aside"
ln -s "$outside" "$site/$swapped"
finish_run
rm "$site/$swapped"
mv "$work/aside" "$site/$swapped"
[ "$run_rc" -le 1 ] && ok "exit status $run_rc" || bad "exit status $run_rc"
grep -rlq "outside-mark" "$app/0001" && bad "the new site holds text from outside the site" ||
  ok "no text from outside the site"
check swap --records-match
end_case

echo "chaos.sh: $passed cases passed, $failed failed ($pages pages)"
[ "$failed" -eq 0 ]
