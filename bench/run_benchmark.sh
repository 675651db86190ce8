#!/usr/bin/env bash
# The run benchmark. It generates test sites of 1,000, 5,000, 20,000 and
# 50,000 pages in a folder tree (20 to 300 pages a folder, six subfolders a
# folder), expands each with tovalin-run, copies the new site with cp -r (warm
# cache), runs once more over the new site it left (a re-run, which first
# removes the last new site), and then
# expands single big pages: 1 MB with ~95,000 "href=t.htm " in one tag, 1.1 MB
# with a script block of 20,000 "href" keys, 1 MB of "href" with no "<", and a
# 225 MB page with one link, alone and linked from the page it links to. It
# prints the figures and the targets:
#   run time <= 1.3 x the cp -r time of the same new site, at every size;
#   time per page at the largest size <= 1.15 x that at the smallest;
#   peak resident memory < 64 MiB at every size;
#   each 1 MB page expanded in under 1 s;
#   the 225 MB page's peak resident memory <= 3 x its size, linked or not.
# It exits 1 when a target is missed, 2 when it cannot run.
#
# Usage: bench/run_benchmark.sh [--no-20000] [--no-50000] [--no-rerun] [--no-big-pages] [--no-sites]
#                               [BUILD_DIR] [PAGES...]
#   --no-20000      leave out the 20,000-page site (it needs about 3.3 GiB of disk)
#   --no-50000      leave out the 50,000-page site (it needs about 8.2 GiB of disk)
#   --no-rerun      leave out the re-runs
#   --no-big-pages  leave out the big pages
#   --no-sites      leave out the sites (big pages only)
#   BUILD_DIR       a build of this repository (default: build); use a release
#                   build (-DCMAKE_BUILD_TYPE=Release or RelWithDebInfo).
#   PAGES           site sizes (default: 1000 5000 20000 50000).
# Each case is run TOVALIN_BENCH_REPEAT times (default 5); the medians count,
# and memory is the largest seen. A big page may take TOVALIN_BENCH_LIMIT
# seconds (default 30), a site 1800 s; a run cut off there misses its targets
# and is not repeated. Set TOVALIN_BENCH_DIR to keep the generated folders
# there instead of a temporary folder that is removed at the end.
# All runs use seed 1; the digest printed for each case is that of the whole
# new site (of the last run, "-" when it was cut off), so two builds can be
# checked for the same output.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
with_20000=1
with_50000=1
with_rerun=1
with_big=1
with_sites=1
while (($#)) && [[ $1 == --* ]]; do
  case $1 in
    --no-20000) with_20000=0 ;;
    --no-50000) with_50000=0 ;;
    --no-rerun) with_rerun=0 ;;
    --no-big-pages) with_big=0 ;;
    --no-sites) with_sites=0 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
  shift
done
build=${1:-$top/build}
shift || true
sizes=()
(($#)) || set -- 1000 5000 20000 50000
if ((with_sites)); then
  for n in "$@"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "not a number of pages: $n" >&2; exit 2; }
    ((with_20000 || n != 20000)) && ((with_50000 || n != 50000)) && sizes+=("$n")
  done
fi
bin=$build/bin
for tool in tovalin-run tovalin-make-site; do
  [ -x "$bin/$tool" ] || { echo "no $bin/$tool: build the repository first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

if [ -n "${TOVALIN_BENCH_DIR:-}" ]; then
  work=$TOVALIN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

repeat=${TOVALIN_BENCH_REPEAT:-5}
limit=${TOVALIN_BENCH_LIMIT:-30}
site_limit=1800
huge_bytes=$((225 * 1024 * 1024))
big_kinds=()
((with_big)) && big_kinds=(single-tag json no-tag huge huge-linked)
declare -A big_bytes=([single-tag]=1048576 [json]=1100000 [no-tag]=1048576 [huge]=$huge_bytes [huge-linked]=$huge_bytes)

# Disk space: a site page, its new copy and the cp -r copy of it, and up to 20
# keyworded copies of 4 KiB each, twice (new site and cp -r); the big pages
# need their page twice. Kept folders add up, others go after each case.
need_kib=0
for n in "${sizes[@]}"; do
  kib=$((n * (3 + 2 * 20) * 4 + n * 8 / 20))
  if [ -n "${TOVALIN_BENCH_DIR:-}" ]; then need_kib=$((need_kib + kib)); elif ((kib > need_kib)); then need_kib=$kib; fi
done
if ((with_big)); then
  kib=$((2 * huge_bytes / 1024 + 8 * 1024))
  if [ -n "${TOVALIN_BENCH_DIR:-}" ]; then need_kib=$((need_kib + kib)); elif ((kib > need_kib)); then need_kib=$kib; fi
fi
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
awk -v n="$need_kib" -v f="$free_kib" -v w="$work" \
  'BEGIN { printf "Disk needed: about %.1f GiB in %s (%.1f GiB free)\n", n / 1048576, w, f / 1048576 }'
if ((free_kib < need_kib)); then
  echo "not enough disk space; leave out the largest sites with --no-50000 or --no-20000, or set TOVALIN_BENCH_DIR" >&2
  exit 2
fi
echo "Repeats: $repeat; sizes: ${sizes[*]:-none}; big pages: ${big_kinds[*]:-none}"
echo

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum | md5sum | cut -c1-12); }

# make_app APP SITE: <App> with the shipped lists, templates and pictures, and
# project 0001 as the wizard pages leave it.
make_app() {
  local app=$1 site=$2
  "$bin/tovalin-make-site" --project "$app" 1 --name Benchmark --domain example.com --site "$site" \
    --keyword 'mortgage rates' --keyword refinance --keyword 'home loan' --keyword equity --keyword lender \
    --keywords-per-name 3 --corvane off
  (cd "$bin" && cp -r ./*.lst ./*.html imgs "$app/")
}

# settle: what the benchmark wrote and removed reaches the disk, and the disk
# goes quiet, before a step is timed. Removing a million files from a disk
# mounted with discard keeps it busy for up to a minute after sync returns,
# and a step timed meanwhile would pay for it. Quiet: the kernel's I/O
# pressure over the last 10 s below 0.5%; waits 120 s at most.
settle() {
  sync
  [ -r /proc/pressure/io ] || return 0
  local start=$SECONDS
  while ((SECONDS - start < 120)); do
    awk '/^some/ { split($2, a, "="); exit !(a[2] < 0.5) }' /proc/pressure/io && return 0
    sleep 2
  done
}

# run_once APP CASE LIMIT [again]: one timed run on a fresh new site; with
# again, over the new site the last run left, which the run removes first.
# Sets last_s, last_kib and last_status (ok, timeout or failed).
run_once() {
  local app=$1 case=$2 lim=$3 again=${4:-} start rc=0
  if [ -z "$again" ]; then
    rm -rf "$app/0001" "$app/0001_store"/*.sav.tmp*
    mkdir -p "$app/0001"
  fi
  settle
  start=$(now)
  /usr/bin/time -v -o "$work/time-$case.txt" timeout -k 5 "$lim" "$bin/tovalin-run" "$app" 1 --seed 1 \
    > "$work/run-$case.txt" 2> "$work/err-$case.txt" || rc=$?
  last_s=$(secs "$start" "$(now)")
  last_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-$case.txt")
  case $rc in
    0) last_status=ok ;;
    124 | 137) last_status=timeout ;;
    *) last_status=failed
       echo "tovalin-run failed on $case (status $rc):" >&2
       cat "$work/err-$case.txt" >&2 ;;
  esac
}

# Removing a new site takes long on a disk mounted with discard; what one
# size leaves is removed as the next begins (and at the exit), so that the
# figures come first.
leftover=()
declare -A run_s cp_s rerun_s files folders rss_kib state sums
for n in "${sizes[@]}"; do
  site=$work/site-$n
  app=$work/app-$n
  rm -rf "${leftover[@]}" "$site" "$app" "$work/copy-$n"
  leftover=()
  # Other work on the machine moves the figures: its load goes with them.
  echo "$n pages, before: $(uptime)" >&2
  "$bin/tovalin-make-site" "$site" --pages "$n" --internal 20 --external 5 --broken 2 --media 3 \
    --bytes 4096 --per-folder 20 --max-per-folder 300 --subfolders 6 --seed 1 > /dev/null
  folders[$n]=$(find "$site" -type d | wc -l)
  make_app "$app" "$site"

  # Each step is timed $repeat times on a fresh new site and the median is
  # kept: on a shared machine single timings of a second or less vary by 20%.
  runs=()
  copies=()
  rss_kib[$n]=0
  state[$n]=ok
  for ((i = 0; i < repeat; i++)); do
    run_once "$app" "site-$n" "$site_limit"
    runs+=("$last_s")
    ((last_kib > rss_kib[$n])) && rss_kib[$n]=$last_kib
    if [ "$last_status" != ok ]; then
      state[$n]=$last_status
      break
    fi

    # cp -r of the same new site, timed once the cache holds what it reads.
    rm -rf "$work/copy-$n"
    (cd "$app/0001" && find . -type f -exec cat {} + > /dev/null)
    settle
    start=$(now)
    cp -r "$app/0001" "$work/copy-$n"
    copies+=("$(secs "$start" "$(now)")")
  done
  leftover+=("$work/copy-$n")
  run_s[$n]=$(median "${runs[@]}")
  cp_s[$n]=$( ((${#copies[@]})) && median "${copies[@]}" || echo 0)
  files[$n]=$(find "$app/0001" -type f | wc -l)
  sums[$n]=-
  [ "${state[$n]}" != ok ] || sums[$n]=$(digest "$app/0001")
  # A re-run, once: the run removes the new site the last one left first.
  # What it costs beside the run above is what that removal costs.
  rerun_s[$n]=-
  if ((with_rerun)) && [ "${state[$n]}" = ok ]; then
    run_once "$app" "site-$n" "$site_limit" again
    [ "$last_status" != ok ] || rerun_s[$n]=$last_s
  fi
  echo "$n pages: run ${run_s[$n]} s, cp -r ${cp_s[$n]} s, re-run ${rerun_s[$n]} s (${state[$n]})" >&2
  echo "$n pages, after: $(uptime)" >&2
  [ -n "${TOVALIN_BENCH_DIR:-}" ] || leftover+=("$site" "$app")
done
if ((${#big_kinds[@]})); then
  rm -rf "${leftover[@]}"
  leftover=()
fi

declare -A big_s big_kib big_state big_hrefs big_sizes big_sums
for kind in "${big_kinds[@]}"; do
  site=$work/big-$kind
  app=$work/app-$kind
  rm -rf "$site" "$app"
  facts=$("$bin/tovalin-make-site" "$site" --big "$kind" --bytes "${big_bytes[$kind]}" --seed 1)
  big_hrefs[$kind]=$(awk -F': ' '/^hrefs/ { print $2 }' <<< "$facts")
  big_sizes[$kind]=$(awk -F': ' '/^page bytes/ { print $2 }' <<< "$facts")
  make_app "$app" "$site"
  runs=()
  big_kib[$kind]=0
  big_state[$kind]=ok
  for ((i = 0; i < repeat; i++)); do
    run_once "$app" "$kind" "$limit"
    runs+=("$last_s")
    ((last_kib > big_kib[$kind])) && big_kib[$kind]=$last_kib
    if [ "$last_status" != ok ]; then
      big_state[$kind]=$last_status
      break
    fi
  done
  big_s[$kind]=$(median "${runs[@]}")
  big_sums[$kind]=-
  [ "${big_state[$kind]}" != ok ] || big_sums[$kind]=$(digest "$app/0001")
  [ -n "${TOVALIN_BENCH_DIR:-}" ] || rm -rf "$site" "$app"
done

if ((${#sizes[@]})); then
  printf '%-8s %-8s %-14s %-10s %-10s %-8s %-9s %-13s %-11s %s\n' \
    pages folders "files written" "run s" "cp -r s" ratio "ms/page" "peak RSS MiB" "re-run s" digest
  for n in "${sizes[@]}"; do
    awk -v n="$n" -v f="${files[$n]}" -v r="${run_s[$n]}" -v c="${cp_s[$n]}" -v k="${rss_kib[$n]}" \
      -v d="${sums[$n]}" -v s="${state[$n]}" -v dirs="${folders[$n]}" -v again="${rerun_s[$n]}" \
      'BEGIN { printf "%-8d %-8d %-14d %-10.3f %-10.3f %-8s %-9.3f %-13.1f %-11s %s%s\n", n, dirs, f, r, c,
               (c > 0 ? sprintf("%.2f", r / c) : "-"), 1000 * r / n, k / 1024, again, d, (s == "ok" ? "" : "  (" s ")") }'
  done
  echo "(re-run: one run over the new site the last run left, which it removes first)"
  echo
fi
if ((${#big_kinds[@]})); then
  printf '%-11s %-11s %-8s %-10s %-13s %s\n' "big page" bytes hrefs "run s" "peak RSS MiB" digest
  for kind in "${big_kinds[@]}"; do
    awk -v kind="$kind" -v b="${big_sizes[$kind]}" -v h="${big_hrefs[$kind]}" -v r="${big_s[$kind]}" \
      -v k="${big_kib[$kind]}" -v d="${big_sums[$kind]}" -v s="${big_state[$kind]}" -v lim="$limit" \
      'BEGIN { printf "%-11s %-11d %-8d %-10s %-13.1f %s%s\n", kind, b, h,
               (s == "timeout" ? ">" lim : sprintf("%.3f", r)), k / 1024, d, (s == "ok" ? "" : "  (" s ")") }'
  done
  echo
fi

echo "Targets:"
status=0
check() {  # text value limit [lt] [state]: value <= limit (< with lt); a run cut off or failed misses
  local text=$1 value=$2 limit=$3 op=${4:-le} how=${5:-ok}
  local ok
  ok=$(awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { print (op == "lt" ? v < l : v <= l) ? "met" : "MISSED" }')
  [ "$how" = ok ] || { ok="MISSED"; value=$how; }
  printf '  %-52s %8s  (limit %s)  %s\n' "$text" "$value" "$limit" "$ok"
  [ "$ok" = met ] || status=1
}
for n in "${sizes[@]}"; do
  check "run / cp -r at $n pages" \
    "$(awk -v r="${run_s[$n]}" -v c="${cp_s[$n]}" 'BEGIN { printf "%.2f", (c > 0 ? r / c : 0) }')" 1.3 le "${state[$n]}"
  check "peak RSS at $n pages, MiB" "$(awk -v k="${rss_kib[$n]}" 'BEGIN { printf "%.1f", k / 1024 }')" 64 lt "${state[$n]}"
done
if ((${#sizes[@]} >= 2)); then
  a=${sizes[0]}
  b=${sizes[-1]}
  how=ok
  [ "${state[$a]}" = ok ] || how=${state[$a]}
  [ "${state[$b]}" = ok ] || how=${state[$b]}
  check "time per page at $b / at $a" \
    "$(awk -v ra="${run_s[$a]}" -v rb="${run_s[$b]}" -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (rb / b) / (ra / a) }')" \
    1.15 le "$how"
fi
for kind in "${big_kinds[@]}"; do
  if [ "$kind" = huge ] || [ "$kind" = huge-linked ]; then
    mib=$(awk -v b="${big_sizes[$kind]}" 'BEGIN { printf "%.0f", 3 * b / 1048576 }')
    what="the 225 MB page"
    [ "$kind" = huge ] || what="the linked 225 MB page"
    check "peak RSS of $what, MiB (run ${big_s[$kind]} s)" \
      "$(awk -v k="${big_kib[$kind]}" 'BEGIN { printf "%.1f", k / 1024 }')" "$mib" le "${big_state[$kind]}"
  else
    check "run time of the $kind page, s" "${big_s[$kind]}" 1.0 lt "${big_state[$kind]}"
  fi
done
rm -rf "${leftover[@]}"
exit $status
