#!/usr/bin/env bash
# Runs tovalin-run where things go wrong, and checks what each run leaves:
# a small tmpfs as the new site (the run stops at the disk's reserve; one
# runs out of inodes), a read-only new-site folder, kill -9 at random moments followed by
# a second run (also on a site of 140 KB pages), SIGTERM, two runs at once, a
# site folder and the store swapped for symbolic links while the run goes on,
# a hard-linked backup of the project, hidden files and links inside the site,
# runs over folder links while files are renamed elsewhere, folder links
# that fan out, a bind mount inside the new site, and kill -9 in a run's
# first moments.
# After each: the site is unchanged, nothing outside the project's folders
# changed, the record files are in step, the counters match the files, every
# page is whole and routed, and the links to copies (after a whole run, every
# link) reach files (tools/chaos_check.py).
# Needs root (mount). Not part of the test run.
# Usage: tools/chaos.sh BIN_DIR [PAGES]   (BIN_DIR: the build's bin/)
set -uo pipefail

bin=$(cd "$1" && pwd)
pages=${2:-1500}
tools=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "chaos.sh: needs root (it mounts a tmpfs and a read-only bind)" >&2; exit 2; }
# Runs stop while 1 GiB (or 5 %) of their disk is free; the new sites here
# need a few hundred MB beside that.
avail=$(df -B1 --output=avail /tmp | tail -1)
[ "$avail" -ge $((2 << 30)) ] || {
  echo "chaos.sh: needs 2 GiB free on the disk of /tmp, has $((avail >> 20)) MiB (runs leave 1 GiB free)" >&2
  exit 2
}
work=$(mktemp -d /tmp/tovalin-chaos.XXXXXX)
logs=$(mktemp -d /tmp/tovalin-chaos-logs.XXXXXX)
app=$work/app
store=$app/0001_store
site=$work/site
bigsite=$work/bigsite
outside=$work/outside
otherstore=$work/otherstore
undo=()  # commands that put back what a case swapped
cleanup() {
  for u in "${undo[@]}"; do eval "$u"; done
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
"$bin/tovalin-make-site" "$bigsite" --pages 120 --per-folder 30 --bytes 140000 --internal 6 > /dev/null
first=$(cd "$site" && find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name imgs ! -name media | sort | head -1 | cut -c3-)
first_page=$(cd "$site/$first" && ls ./*.htm | head -1 | cut -c3-)
# The folder to swap: the last one the walk reaches.
swapped=$(cd "$site" && find . -mindepth 1 -maxdepth 1 -type d | sort | tail -1 | cut -c3-)

# Hidden files, an empty folder and links, in-site or not; the home page links
# to the in-site ones and to a page of a hidden folder.
printf 'Options -Indexes\n' > "$site/.htaccess"
mkdir "$site/.well-known" "$site/.git" "$site/empty"
printf '<a href="/index.htm">home</a>\n' > "$site/.well-known/x.htm"
printf 'ref: refs/heads/main\n' > "$site/.git/HEAD"
ln -s index.htm "$site/alias.htm"
ln -s "$first" "$site/latest"
ln -s ../outside "$site/out"
ln -s gone.htm "$site/dangling.htm"
sed -i "s|</body></HTML>|<a href=\"alias.htm\">a</a> <a href=\".well-known/x.htm\">w</a> <a href=\"latest/$first_page\">l</a></body></HTML>|" \
  "$site/index.htm"

# Bait: files outside the site named as the swapped folder's pages, and record
# files and reports outside the store; no run may read or touch them.
mkdir -p "$outside" "$otherstore"
for f in "$site/$swapped"/*; do echo "OUTSIDE-MARK <a href=\"inner.htm\">x</a>" > "$outside/$(basename "$f")"; done
for f in ExternalLinksFiles.sav ExternalLinksLinks.sav BrokenLinksFiles.sav BrokenLinksLinks.sav report.html; do
  echo "OTHER-STORE" > "$otherstore/$f"
done

tree_sum() { (cd "$1" && find . -type f -exec md5sum {} + | sort); }
# Everything in the work folder but the project's two folders.
outside_sum() {
  (cd "$work" && find . \( -path ./app/0001 -o -path ./app/0001_store \) -prune -o -type f -print0 |
    sort -z | xargs -0 md5sum)
}
site_before=$(tree_sum "$site")
bigsite_before=$(tree_sum "$bigsite")

# new_project [SITE]
new_project() {
  mountpoint -q "$app/0001" 2> /dev/null && umount "$app/0001"
  rm -rf "$app"
  "$bin/tovalin-make-site" --project "$app" 1 --name Chaos --domain example.com --site "${1:-$site}" \
    --keyword rates --keyword mortgage --keyword refinance --keyword home
  (cd "$bin" && cp ./*.lst ./*.html "$app/")
  outside_before=$(outside_sum)
}

# start_run NAME: tovalin-run in the background; its pid in $run_pid.
start_run() {
  "$bin/tovalin-run" "$app" 0001 > "$logs/$1.out" 2> "$logs/$1.err" &
  run_pid=$!
}
finish_run() {
  wait "$run_pid" 2> /dev/null
  run_rc=$?
}
random_sleep() {  # between $1 and $2 milliseconds
  local ms=$((RANDOM % ($2 - $1 + 1) + $1))
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
}

# ms_of_run SITE: how long a whole run of SITE takes, in milliseconds (the
# kills and swaps below come at moments within it).
ms_of_run() {
  new_project "$1" > /dev/null
  local from
  from=$(date +%s%N)
  "$bin/tovalin-run" "$app" 0001 > /dev/null 2>&1
  echo $((($(date +%s%N) - from) / 1000000))
}
site_ms=$(ms_of_run "$site")
bigsite_ms=$(ms_of_run "$bigsite")
echo "chaos.sh: a whole run takes $site_ms ms ($pages pages), $bigsite_ms ms (120 pages of 140 KB)"

begin_case() {
  echo "== $*"
  case_failed=0
}
end_case() {
  [ "$(tree_sum "$site")" = "$site_before" ] && [ "$(tree_sum "$bigsite")" = "$bigsite_before" ] &&
    ok "the site is unchanged" || bad "the site changed"
  [ "$(outside_sum)" = "$outside_before" ] && ok "nothing outside the project's folders changed" ||
    bad "something outside the project's folders changed"
  grep -rqi "outside-mark\|other-store" "$app/0001" "$store" && bad "the project holds text from outside" ||
    ok "no text from outside the project's folders in it"
  if [ "$case_failed" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
check() {  # check NAME [chaos_check options]
  local name=$1
  shift
  if python3 "$tools/chaos_check.py" "$app/0001" "$store" "$logs/$name.out" "$@"; then
    ok "chaos_check $*"
  else
    bad "chaos_check $*"
  fi
}

# The run stops while 5 % of a small disk is still free (its reserve), as it
# would on a full disk: writes already on their way are refused, none is cut.
for spec in "20m $site" "40m $bigsite"; do
  read -r size which <<< "$spec"
  begin_case "a $size tmpfs as the new site of $(basename "$which") (the run stops at the disk's reserve)"
  new_project "$which"
  mount -t tmpfs -o "size=$size" tmpfs "$app/0001"
  start_run "tmpfs$size"
  finish_run
  [ "$run_rc" -eq 1 ] && ok "exit status 1" || bad "exit status $run_rc, not 1"
  grep -q "room the run leaves free" "$logs/tmpfs$size.err" && ok "the end says the disk's reserve stopped it" ||
    bad "no word of the reserve: $(tail -c 400 "$logs/tmpfs$size.err")"
  grep -q "incomplete" "$store/report.html" && ok "the report says it is incomplete" ||
    bad "the report does not say it is incomplete"
  reserve=$(($(stat -f -c '%b * %S / 20' "$app/0001")))
  avail=$(($(stat -f -c '%a * %S' "$app/0001")))
  [ "$avail" -ge $((reserve - 65536)) ] && ok "$avail bytes left free (the reserve: $reserve)" ||
    bad "only $avail bytes left free, below the reserve of $reserve"
  check "tmpfs$size" --records-match --whole
  umount "$app/0001"
  end_case
done

# Out of inodes, bytes to spare: files and folders cannot be made, each
# counted once with the system's cause (a folder may be made later, once
# files being written have let their inodes go).
begin_case "a tmpfs of 1,000 inodes as the new site (files cannot be made)"
new_project
mount -t tmpfs -o size=200m,nr_inodes=1000 tmpfs "$app/0001"
start_run inodes
finish_run
[ "$run_rc" -eq 1 ] && ok "exit status 1" || bad "exit status $run_rc, not 1"
grep -q "could not be written: [0-9]* (No space left on device)" "$logs/inodes.err" &&
  ok "the end says what could not be written, and why" || bad "no summary of what could not be written"
folders_line=$(grep "folders of the new site that could not be made" "$logs/inodes.err" | tr -d '\r')
site_folders=$(find "$site" -type d ! -path '*/.git*' | wc -l)
if [ -z "$folders_line" ]; then
  ok "(every folder was made)"
elif [[ "$folders_line" == *"(No space left on device)." ]] && [ "${folders_line//[^0-9]/}" -le "$site_folders" ]; then
  ok "folders not made counted once each, with the cause: $folders_line ($site_folders folders)"
else
  bad "folders not made: $folders_line ($site_folders folders)"
fi
check inodes --records-match --whole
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

# killed NAME SITE FROM TO: kill -9 between FROM and TO ms into a run, check
# what it left, then a second run.
killed() {
  local name=$1 which=$2
  new_project "$which"
  start_run "$name"
  random_sleep "$3" "$4"
  kill -9 "$run_pid" 2> /dev/null || ok "(the run had ended before the kill)"
  finish_run 2> /dev/null
  local cut_short=0
  [ -e "$store/.tovalin.lock" ] && cut_short=1
  check "$name" --only-whole
  start_run "$name-again"
  finish_run
  [ "$run_rc" -eq 0 ] && ok "the second run ends with 0" || bad "the second run: exit status $run_rc"
  if [ "$cut_short" -eq 1 ]; then
    grep -q "did not finish" "$logs/$name-again.err" && ok "the second run says the first did not finish" ||
      bad "the second run said nothing of the first"
  else
    ok "(the first run was killed before it began)"
  fi
  grep -q "incomplete" "$store/report.html" && bad "the second run's report says incomplete" ||
    ok "the second run's report is whole"
  check "$name-again" --all --records-match --whole
}

for i in 1 2 3 4 5; do
  begin_case "kill -9 at a random moment ($i), then a second run"
  killed "killed$i" "$site" 20 $((site_ms * 2 / 3))
  end_case
done
for i in 1 2 3; do
  begin_case "kill -9 while 140 KB pages and their copies are written ($i), then a second run"
  killed "bigkilled$i" "$bigsite" 20 $((bigsite_ms * 2 / 3))
  end_case
done

begin_case "SIGTERM during the run"
new_project
start_run term
random_sleep 100 $((site_ms * 2 / 3))
kill -TERM "$run_pid"
finish_run
if [ "$run_rc" -eq 143 ]; then
  ok "exit status 143"
  grep -q "incomplete" "$logs/term.err" && ok "a message says the run is incomplete" || bad "no message"
  grep -q "incomplete" "$store/report.html" && ok "the report says it is incomplete" ||
    bad "the report does not say it is incomplete"
  check term --records-match --whole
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
check first --all --records-match --whole
end_case

begin_case "a site folder swapped for a symbolic link to an outside folder during the run"
new_project
start_run swap
random_sleep 50 $((site_ms / 2))
mv "$site/$swapped" "$work/aside"
ln -s "$outside" "$site/$swapped"
undo+=("rm -f '$site/$swapped'; mv '$work/aside' '$site/$swapped'")
finish_run
eval "${undo[-1]}"
unset 'undo[-1]'
[ "$run_rc" -le 1 ] && ok "exit status $run_rc" || bad "exit status $run_rc"
check swap --records-match --whole
end_case

begin_case "the store swapped for a symbolic link to another folder during the run"
new_project
start_run storeswap
random_sleep 0 $((site_ms / 3))
mv "$store" "$work/store-aside"
ln -s "$otherstore" "$store"
undo+=("rm -f '$store'; mv '$work/store-aside' '$store'")
finish_run
eval "${undo[-1]}"
unset 'undo[-1]'
[ "$run_rc" -le 2 ] && ok "exit status $run_rc$(tail -c 300 "$logs/storeswap.err" | tr '\r\n' '  ' | sed 's/^/: /')" ||
  bad "exit status $run_rc"
end_case

begin_case "a backup of the project made with hard links, then another run"
new_project
start_run linked
finish_run
cp -al "$app/0001" "$work/backup-site"
cp -al "$store" "$work/backup-store"
outside_before=$(outside_sum)
start_run linked-again
finish_run
[ "$run_rc" -eq 0 ] && ok "exit status 0" || bad "exit status $run_rc"
check linked-again --all --records-match --whole
rm -rf "$work/backup-site" "$work/backup-store"
outside_before=$(outside_sum)
end_case

begin_case "hidden files, an empty folder and links inside and outside the site"
new_project
start_run hidden
finish_run
[ "$run_rc" -eq 0 ] && ok "exit status 0" || bad "exit status $run_rc"
n=$app/0001
cmp -s "$site/.htaccess" "$n/.htaccess" && cmp -s "$site/.well-known/x.htm" "$n/.well-known/x.htm" &&
  ok "hidden files kept as they are" || bad "hidden files missing or changed"
[ -d "$n/empty" ] && ok "the empty folder made" || bad "no empty folder"
[ -f "$n/alias.htm" ] && [ ! -L "$n/alias.htm" ] && [ -f "$n/latest/$first_page" ] && [ ! -L "$n/latest" ] &&
  ok "in-site links copied under their own names" || bad "in-site links missing"
[ -z "$(find "$n/.well-known" -name '[0-9][0-9][0-9][0-9][0-9][0-9]-*')" ] && ok "no copy in a hidden folder" ||
  bad "a keyworded copy in a hidden folder"
for gone in .git out dangling.htm; do
  [ ! -e "$n/$gone" ] && tr -d '\r' < "$logs/hidden.err" | grep -q ": $gone$" && ok "$gone left out and named" ||
    bad "$gone: in the new site, or not named"
done
check hidden --all --records-match --whole
end_case

# --- Folder links: resolutions beside renames, and links that fan out ---

# link_site FOLDER: d/page.htm, and a/, b/, c/ each holding ten links to
# ../b, ../c and ../d in turn.
link_site() {
  mkdir -p "$1/d"
  printf '<html><body><a href="page.htm">again</a> %s</body></HTML>\n' "$(head -c 2000 /dev/zero | tr '\0' x)" \
    > "$1/d/page.htm"
  local f i targets=(b c d)
  for f in a b c; do
    mkdir -p "$1/$f"
    for i in 0 1 2 3 4 5 6 7 8 9; do ln -s "../${targets[$((i % 3))]}" "$1/$f/l$i"; done
  done
}

# fanout_site FOLDER: eight folders, each holding a page and ten links to the
# next: 10^7 paths through them.
fanout_site() {
  local f i
  for f in 1 2 3 4 5 6 7 8; do
    mkdir -p "$1/f$f"
    printf '<html><body><a href="page.htm">again</a> %s</body></HTML>\n' "$(head -c 3000 /dev/zero | tr '\0' y)" \
      > "$1/f$f/page.htm"
    [ "$f" -lt 8 ] && for i in 0 1 2 3 4 5 6 7 8 9; do ln -s "../f$((f + 1))" "$1/f$f/l$i"; done
  done
}

new_site_files() { (cd "$app/0001" && find . -type f ! -name '[0-9][0-9][0-9][0-9][0-9][0-9]-*' | sort); }

linksite=$work/linksite
fanout=$work/fanout
link_site "$linksite"
fanout_site "$fanout"

begin_case "runs over folder links beside a loop that renames files elsewhere"
new_project "$linksite"
start_run links-quiet
finish_run
[ "$run_rc" -eq 0 ] && ok "a quiet run ends with 0" || bad "a quiet run: exit status $run_rc"
quiet_files=$(new_site_files)
quiet_out=$(cat "$logs/links-quiet.out")
# Two loops as fast as renames go (a loop of mv(1) forks too slowly to hit).
renames=$(mktemp -d /tmp/tovalin-chaos-renames.XXXXXX)
renamers=""
for r in 1 2; do
  mkdir "$renames/$r" && touch "$renames/$r/x"
  python3 -c '
import os, sys
d = sys.argv[1]
while True:
    try:
        os.rename(d + "/x", d + "/y"); os.rename(d + "/y", d + "/x")
    except OSError:
        pass' "$renames/$r" &
  renamers="$renamers $!"
done
undo+=("kill$renamers 2> /dev/null; wait$renamers 2> /dev/null; rm -rf '$renames'")
lost=0
for i in 1 2 3 4 5 6 7 8 9 10; do
  start_run "links$i"
  finish_run
  if [ "$run_rc" -ne 0 ] || [ "$(new_site_files)" != "$quiet_files" ] || [ "$(cat "$logs/links$i.out")" != "$quiet_out" ]; then
    lost=$((lost + 1))
    echo "    run $i: exit status $run_rc, $(new_site_files | wc -l) files (quiet: $(echo "$quiet_files" | wc -l))"
  fi
done
eval "${undo[-1]}"
unset 'undo[-1]'
[ "$lost" -eq 0 ] && ok "10 runs beside renames: each ends with 0 and writes what the quiet run wrote" ||
  bad "$lost of 10 runs beside renames lost files or failed"
check links10 --records-match --whole
end_case

begin_case "folder links that fan out, with a 20m tmpfs as the new site"
new_project "$fanout"
mount -t tmpfs -o size=20m tmpfs "$app/0001"
from=$(date +%s)
"$bin/tovalin-run" "$app" 0001 > "$logs/fanout.out" 2> "$logs/fanout.err" &
run_pid=$!
( sleep 120; kill -TERM "$run_pid" 2> /dev/null ) &
watchdog=$!
finish_run
kill "$watchdog" 2> /dev/null
took=$(($(date +%s) - from))
[ "$run_rc" -eq 0 ] && ok "exit status 0 after $took s" || bad "exit status $run_rc after $took s"
files=$(find "$app/0001" -type f | wc -l)
[ "$files" -le 200 ] && ok "$files files: the folders once from each link's real place" ||
  bad "$files files in the new site"
tr -d '\r' < "$logs/fanout.err" | grep -q "inside a folder reached through a link was not followed: f1/l0/l0" &&
  ok "the links not followed are named" || bad "no word of the links not followed"
check fanout --records-match --whole
umount "$app/0001"
end_case

# --- What a run removes at its start ---
new_site_sum() { (cd "$app/0001" && find . -type f -exec md5sum {} + | sort); }

begin_case "a bind mount inside the new site over marker files"
new_project
start_run before-mount
finish_run
markers=$work/markers
mkdir -p "$markers/deep"
for m in one two deep/three; do echo "MARKER $m" > "$markers/$m"; done
markers_before=$(tree_sum "$markers")
outside_before=$(outside_sum)
mkdir "$app/0001/mnt"
mount --bind "$markers" "$app/0001/mnt"
undo+=("mountpoint -q '$app/0001/mnt' && umount '$app/0001/mnt'")
new_before=$(new_site_sum)
report_before=$(md5sum < "$store/report.html")
start_run mount
finish_run
[ "$run_rc" -eq 2 ] && ok "refused with exit status 2" || bad "exit status $run_rc, not 2"
grep -q "holds a mount.*$app/0001/mnt" "$logs/mount.err" && ok "the mount is named" ||
  bad "no word of the mount: $(tail -c 300 "$logs/mount.err")"
[ "$(tree_sum "$markers")" = "$markers_before" ] && ok "the markers survive" || bad "the markers changed"
[ "$(new_site_sum)" = "$new_before" ] && [ "$(md5sum < "$store/report.html")" = "$report_before" ] &&
  ok "nothing of the last run removed" || bad "the last run's new site or report changed"
umount "$app/0001/mnt"
unset 'undo[-1]'
rmdir "$app/0001/mnt"
rm -rf "$markers"
outside_before=$(outside_sum)
end_case

# Killed in its first moments over a whole run: either nothing of the last
# run is gone yet, or no report is left to say the new site is whole.
for i in 1 2 3 4 5; do
  begin_case "kill -9 in the first 200 ms over a whole run ($i)"
  new_project
  start_run "whole$i"
  finish_run
  new_before=$(new_site_sum)
  start_run "early$i"
  random_sleep 0 200
  kill -9 "$run_pid" 2> /dev/null || ok "(the run had ended before the kill)"
  finish_run 2> /dev/null
  if [ -f "$store/report.html" ] && ! grep -q "incomplete" "$store/report.html"; then
    [ "$(new_site_sum)" = "$new_before" ] && ok "the last run's report stands beside its whole new site" ||
      bad "a report says the run was whole beside a new site that changed"
  else
    ok "no report says the run was whole ($(find "$app/0001" -type f | wc -l) files left)"
  fi
  start_run "early$i-again"
  finish_run
  [ "$run_rc" -eq 0 ] && ok "the next run ends with 0" || bad "the next run: exit status $run_rc"
  check "early$i-again" --all --records-match --whole
  end_case
done

echo "chaos.sh: $passed cases passed, $failed failed ($pages pages)"
[ "$failed" -eq 0 ]
