#!/usr/bin/env bash
# Installs what is missing, builds, and then either starts the launcher
# ("run") or runs every test headless ("test"). Meant for a Debian 12
# machine, run as root (or with sudo available).
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

# What building and running need (the README lists the same).
packages=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libgif-dev libsdl2-dev
          fonts-wqy-microhei qt6-translations-l10n shared-mime-info)
if [ "$mode" = test ]; then
  # The tests and benchmarks, the fuzzing compiler, and the validator of
  # desktop entries and GLib's launcher and type detection, which check the
  # shortcuts and file types the suite writes.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xauth desktop-file-utils
             libglib2.0-bin)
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

# Runs a command with folder $1 read-only for it: as root through a
# read-only mount of the folder that only the command sees, otherwise by
# taking the write bits away while it runs.
read_only() { # dir, command...
  local dir=$1; shift
  if [ "$(id -u)" -eq 0 ]; then
    if ! unshare -m true 2>/dev/null; then
      echo "note: no mount namespace here; $dir stays writable for: $*"
      "$@"
      return
    fi
    unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$dir" "$@"
  else
    chmod -R a-w "$dir"
    local rc=0
    "$@" || rc=$?
    chmod -R u+w "$dir"
    return $rc
  fi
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
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZP_BUILD_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$jobs"
    # 2. The file-format code again under AddressSanitizer and UBSan.
    configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZP_SANITIZE=ON -DZP_BUILD_APPS=OFF -DZP_BUILD_BENCH=OFF \
      -DBUILD_TESTING=ON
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
    # 4. The README's install commands as on a machine with only the
    #    packages to build and run: configured with the defaults, GoogleTest
    #    and Google Benchmark hidden from the configure, built, then
    #    installed from a read-only build folder into a staging prefix
    #    (DESTDIR), once with the executable's folder under the prefix and
    #    once at an absolute place.
    configure_build build-install -DCMAKE_BUILD_TYPE=RelWithDebInfo -UZP_INSTALL_APPDIR --no-warn-unused-cli \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    stage=$(mktemp -d)
    read_only build-install cmake -DBUILD_DIR=build-install -DWORK_DIR="$stage/relative" -DPREFIX=/usr/local \
      -DAPP_DIR=/usr/local/lib/zorvel-pack -P tests/install_test.cmake
    configure_build build-install -DZP_INSTALL_APPDIR=/opt/zorvel-pack
    read_only build-install cmake -DBUILD_DIR=build-install -DWORK_DIR="$stage/absolute" -DPREFIX=/usr/local \
      -DAPP_DIR=/opt/zorvel-pack -P tests/install_test.cmake
    rm -rf "$stage"
    echo "installed from a read-only build folder, under the prefix and at an absolute place"
    ;;
  *)
    echo "usage: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
