#!/usr/bin/env bash
# Writes a long-page seed (about 300 KB) for the link-model fuzzer: a link at
# the start, 150 KB of text without a tag, a tag 100 KB long, a 40 KB link
# and a tag left open at the very end. Short seeds never reach the paths
# that only long pages take.
# Usage: tools/fuzz/long_page_seed.sh OUT_FILE
set -euo pipefail
out=${1:?usage: long_page_seed.sh OUT_FILE}
run() { head -c "$1" /dev/zero | tr '\0' "$2"; }
{
  printf '\001<a href="/sub/page.htm">start</a>'
  run 150000 x
  printf '<a title="'
  run 100000 y
  printf '" href="../x.htm">long tag</a><a href="/'
  run 40000 z
  printf '.htm">long link</a><a href="http://www.example.com/end.htm">end</a><a href="'
} > "$out"
