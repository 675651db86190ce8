#!/usr/bin/env bash
# The run benchmark: generates test sites of 1,000 and 5,000 pages, expands
# each with tovalin-run, copies the new site with cp -r (warm cache) and prints
# the figures and the targets:
#   run time <= 2.0 x the cp -r time of the same new site, at both sizes;
#   time per page at 5,000 pages <= 1.25 x that at 1,000;
#   peak resident memory < 64 MiB at both sizes.
#
# Usage: bench/run_benchmark.sh [BUILD_DIR] [PAGES...]
#   BUILD_DIR  a build of this repository (default: build); use a release
#              build (-DCMAKE_BUILD_TYPE=Release or RelWithDebInfo).
#   PAGES      site sizes (default: 1000 5000).
# Each size is run TOVALIN_BENCH_REPEAT times (default 5); the medians count.
# Set TOVALIN_BENCH_DIR to keep the generated folders there instead of a
# temporary folder that is removed at the end.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1000 5000)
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

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
repeat=${TOVALIN_BENCH_REPEAT:-5}

declare -A run_s cp_s files rss_kib
for n in "${sizes[@]}"; do
  site=$work/site-$n
  app=$work/app-$n
  rm -rf "$site" "$app" "$work/copy-$n"
  "$bin/tovalin-make-site" "$site" --pages "$n" --internal 20 --external 5 --broken 2 --media 3 \
    --bytes 4096 --seed 1 > /dev/null

  # <App>: the shipped lists, templates and pictures, and project 0001 as the
  # wizard pages leave it.
  mkdir -p "$app/0001" "$app/0001_store"
  (cd "$bin" && cp -r ./*.lst ./*.html imgs "$app/")
  store=$app/0001_store
  printf 'Benchmark[]\r\n' > "$store/0001.name"
  printf 'example.com[]\r\n' > "$store/0001.dom"
  printf '%s/[]\r\n' "$site" > "$store/0001.dir"
  printf 'mortgage rates\r\nrefinance\r\nhome loan\r\nequity\r\nlender\r\n' > "$store/0001.key"
  printf '3[][]\r\n' > "$store/NumberOfKeywords.sav"
  printf '|||UsingCorvane|||False\r\n' > "$store/variables.sav"

  # Each step is timed $repeat times on a fresh new site and the median is
  # kept: on a shared machine single timings of a second or less vary by 20%.
  runs=()
  copies=()
  rss_kib[$n]=0
  for ((i = 0; i < repeat; i++)); do
    rm -rf "$app/0001" "$store"/*.sav.tmp* "$work/copy-$n"
    mkdir -p "$app/0001"
    sync
    start=$(now)
    /usr/bin/time -v -o "$work/time-$n.txt" "$bin/tovalin-run" "$app" 1 --seed 1 > "$work/run-$n.txt" 2> "$work/err-$n.txt" || {
      echo "tovalin-run failed on $n pages:" >&2
      cat "$work/err-$n.txt" >&2
      exit 1
    }
    runs+=("$(secs "$start" "$(now)")")
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-$n.txt")
    ((kib > rss_kib[$n])) && rss_kib[$n]=$kib

    # cp -r of the same new site, once to warm the cache, then timed.
    cp -r "$app/0001" "$work/copy-$n" && rm -rf "$work/copy-$n"
    sync
    start=$(now)
    cp -r "$app/0001" "$work/copy-$n"
    copies+=("$(secs "$start" "$(now)")")
    rm -rf "$work/copy-$n"
  done
  run_s[$n]=$(median "${runs[@]}")
  cp_s[$n]=$(median "${copies[@]}")
  files[$n]=$(find "$app/0001" -type f | wc -l)
  [ -n "${TOVALIN_BENCH_DIR:-}" ] || rm -rf "$site" "$app"
done

printf '%-8s %-14s %-10s %-10s %-8s %-14s\n' pages "files written" "run s" "cp -r s" ratio "peak RSS MiB"
for n in "${sizes[@]}"; do
  awk -v n="$n" -v f="${files[$n]}" -v r="${run_s[$n]}" -v c="${cp_s[$n]}" -v k="${rss_kib[$n]}" \
    'BEGIN { printf "%-8d %-14d %-10.3f %-10.3f %-8.2f %-14.1f\n", n, f, r, c, r / c, k / 1024 }'
done

echo
echo "Targets:"
status=0
check() {  # text value limit (value must be <= limit, or < limit with "lt")
  local text=$1 value=$2 limit=$3 op=${4:-le}
  local ok
  ok=$(awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { print (op == "lt" ? v < l : v <= l) ? "met" : "MISSED" }')
  printf '  %-52s %8s  (limit %s)  %s\n' "$text" "$value" "$limit" "$ok"
  [ "$ok" = met ] || status=1
}
for n in "${sizes[@]}"; do
  check "run / cp -r at $n pages" "$(awk -v r="${run_s[$n]}" -v c="${cp_s[$n]}" 'BEGIN { printf "%.2f", r / c }')" 2.0
  check "peak RSS at $n pages, MiB" "$(awk -v k="${rss_kib[$n]}" 'BEGIN { printf "%.1f", k / 1024 }')" 64 lt
done
if ((${#sizes[@]} >= 2)); then
  a=${sizes[0]}
  b=${sizes[-1]}
  check "time per page at $b / at $a" \
    "$(awk -v ra="${run_s[$a]}" -v rb="${run_s[$b]}" -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (rb / b) / (ra / a) }')" 1.25
fi
exit $status
