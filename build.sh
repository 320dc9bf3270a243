#!/usr/bin/env bash
# The project's two entry points (see README.md):
#   ./build.sh run    install what is missing, build the release, run the main job
#   ./build.sh test   install what is missing, build with clang, optimised, with
#                     the sanitizers (the fuzz targets with libFuzzer), run every test
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build, the tests and the demo data need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  clang-14 libclang-rt-14-dev lld-14
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 unicode-data iso-codes
  libsdl2-dev libpng-dev
  libmpg123-dev libvorbis-dev
  sox vorbis-tools lame espeak-ng
  libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core fonts-droid-fallback
  liblua5.4-dev
  libosmium2-dev libprotozero-dev libexpat1-dev zlib1g-dev libbz2-dev
  libcurl4-openssl-dev
  libssl-dev nettle-dev
  libdbus-1-dev libbluetooth-dev dbus-daemon
  iproute2
)

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {  # <build dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

case "${1:-}" in
  run)
    install_missing
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release
    # The build wrote the demo data folder (packs, language images, code
    # pages) into build/release/data; navhost runs on it.
    navhost=build/release/host/navhost
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$navhost" "${@:2}"
    fi
    echo
    echo "No display: running navhost headless."
    # Every start shows the legal warning first: a tap on its Accept button,
    # bottom right, before the first frame, so that the picture is the
    # driving view a driver goes on to.
    printf '0 down 460 260\n0 up 460 260\n' >build/release/accept.input
    exec "$navhost" --headless --virtual-time --frames 60 --start 742000,4373500 \
      --input "$PWD/build/release/accept.input" --png "$PWD/build/release/navhost.png" "${@:2}"
    ;;
  test)
    install_missing
    # clang, so that the fuzz targets link with libFuzzer and clang's own
    # complaints are heard; RelWithDebInfo, so that a fault that shows only
    # under optimisation fails the suite. One build serves both.
    configure_and_build build/test -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAV_TESTS=ON -DNAV_SANITIZE=ON
    cd build/test
    # A test that keeps a core busy takes one of the build's core slots (one
    # a core, build/test/cores.json); the tests that mostly wait in real time
    # (labelled "waits") take none, and the jobs beyond the cores run them
    # beside the others instead of leaving a core idle while they wait.
    ctest --output-on-failure --timeout 600 -j "$(($(nproc) + 6))"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
