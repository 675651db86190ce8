#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds Tovalin, then starts it
# ("run") or runs every test ("test"), including two sanitizer builds.
set -euo pipefail

mode=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-webengine-dev libgl-dev fonts-dejavu-core fonts-liberation2 python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
  cmake --build "$dir" -j"$jobs"
}

case "$mode" in
  run)
    build "$top/build"
    # As root the program switches the browser's sandbox off itself.
    exec "$top/build/bin/tovalin"
    ;;
  test)
    build "$top/build" -DTOVALIN_WERROR=ON
    (cd "$top/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
    # The core again with AddressSanitizer and UndefinedBehaviorSanitizer.
    build "$top/build-asan" -DTOVALIN_SANITIZE=ON -DTOVALIN_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug
    (cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
       ctest --output-on-failure -j"$jobs")
    # And with ThreadSanitizer: the walk, the copy writer, the routing pass and
    # the report step share the user interface and the counters.
    build "$top/build-tsan" -DTOVALIN_SANITIZE_THREAD=ON -DTOVALIN_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug
    (cd "$top/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
       ctest --output-on-failure -j"$jobs")
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
