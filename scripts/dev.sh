#!/usr/bin/env bash
# Installs what is missing, builds, and then either starts the launcher
# ("run") or runs every test headless ("test"). Meant for a Debian 12
# machine, run as root (or with sudo available).
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

packages=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libgif-dev libsdl2-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-microhei qt6-translations-l10n
          shared-mime-info)
if [ "$mode" = test ]; then
  # The validator of desktop entries and GLib's launcher and type detection
  # check the shortcuts and file types the suite writes.
  packages+=(clang libclang-rt-14-dev xauth desktop-file-utils libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

configure_build() { # dir, cmake options...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    shift || true
    exec build/launcher/zorvel-pack "$@"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    # 1. The whole suite, optimised as users get it.
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ctest --test-dir build --output-on-failure -j "$jobs"
    # 2. The file-format code again under AddressSanitizer and UBSan.
    configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZP_SANITIZE=ON -DZP_BUILD_APPS=OFF -DZP_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"
    # 3. The file readers against random input, for a bounded time each.
    configure_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZP_FUZZ=ON -DZP_BUILD_APPS=OFF \
      -DZP_BUILD_BENCH=OFF -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++
    seconds=${ZP_FUZZ_SECONDS:-30}
    for target in build-fuzz/fuzz/*_fuzz; do
      [ -x "$target" ] || continue
      name=$(basename "$target")
      corpus=$(mktemp -d)
      [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
      echo "fuzzing $name for ${seconds}s"
      "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
        "$corpus" >"build-fuzz/$name.log" 2>&1 || { tail -n 60 "build-fuzz/$name.log"; exit 1; }
      rm -rf "$corpus"
    done
    echo "fuzzing finished without a finding"
    ;;
  *)
    echo "usage: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
