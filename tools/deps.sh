#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and play. Idempotent and quiet when nothing is missing.
# tools/deps.sh --web also installs emscripten and Chromium and builds the browser's libraries from
# Debian's source packages into build/web-deps (once). tools/deps.sh --bench also installs Godot 3's
# headless server, which bench/godot_pile.sh runs beside our claw pile.
set -euo pipefail

WEB=0
BENCH=0
for a in "$@"; do
  case "$a" in
    --web) WEB=1 ;;
    --bench) BENCH=1 ;;
    *) echo "deps: unknown option $a (--web, --bench)" >&2; exit 1 ;;
  esac
done

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev
  libbullet-dev libsodium-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  fonts-dejavu-core libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  xvfb xauth libxtst6 desktop-file-utils appstream
  espeak-ng python3 vorbis-tools
  clang libclang-rt-14-dev
)

# A package counts as present once unpacked and configured or waiting only on triggers or on finishing its
# configuration (another apt run may be doing that right now): "install ok installed", "install ok
# triggers-pending", "install ok triggers-awaited", "install ok half-configured".
present() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
    grep -qE '^install ok (installed|triggers-pending|triggers-awaited|half-configured)$'
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! present "$p"; then
    missing+=("$p")
  fi
done
WEB_PACKAGES=(emscripten chromium dpkg-dev python3 python3-fonttools autoconf automake libtool tcl)
if [ "$BENCH" -eq 1 ]; then
  if ! present godot3-server; then
    missing+=(godot3-server)
  fi
fi
if [ "$WEB" -eq 1 ]; then
  for p in "${WEB_PACKAGES[@]}"; do
    if ! present "$p"; then
      missing+=("$p")
    fi
  done
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs deb-src lines: the same archives and suites the machine already uses for deb.
add_source_entries() {
  local list=/etc/apt/sources.list.d/jollyport-src.sources
  [ -f "$list" ] && return 0
  local out=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    out="$(sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)"
  elif [ -f /etc/apt/sources.list ]; then
    out="$(grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /')"
    list=/etc/apt/sources.list.d/jollyport-src.list
  fi
  [ -n "$out" ] || { echo "deps: no Debian apt sources found to add deb-src entries for" >&2; exit 1; }
  echo "deps: adding deb-src entries ($list)"
  printf '%s\n' "$out" | $SUDO tee "$list" >/dev/null
  $SUDO apt-get update -qq
}

# Another apt (an unattended upgrade, a second build) may hold its locks: wait for them, up to 10 minutes.
APT_WAIT=(-o DPkg::Lock::Timeout=600)
apt_update() {
  local tries=0 out
  until out="$($SUDO apt-get update -qq "${APT_WAIT[@]}" 2>&1)"; do
    if ! grep -q 'lock' <<<"$out" || [ $((tries += 1)) -ge 120 ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ "$tries" -eq 1 ] && echo "deps: waiting for another apt to finish"
    sleep 5
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${APT_WAIT[@]}" "${missing[@]}" >/dev/null
fi

if [ "$WEB" -eq 1 ]; then
  add_source_entries
  "$(dirname "$0")/web/build_deps.sh"
fi
