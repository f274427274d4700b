#!/bin/sh
# Windowed frames under a virtual display (Xvfb, Mesa's software GL) at the default window size: for every
# scene, the time from start to the end of the first frame, frames per second over FRAMES frames after it,
# and the peak memory.   bench/window.sh [BUILD_DIR] [FRAMES]   (default build/release, 300)
# Needs Xvfb (tools/deps.sh installs it).
set -eu
BUILD=${1:-build/release}
FRAMES=${2:-300}
BIN="$BUILD/src/app/jollyport"
[ -x "$BIN" ] || { echo "no $BIN: build it first (make build-release)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "no Xvfb: apt-get install xvfb" >&2; exit 2; }
SCENES=$(sed -n 's/.*"name": "\([^"]*\)", "file": "[^"]*".*/\1/p' scenes/build.json)
TMP=$(mktemp -d)
# A display number nobody uses.
D=90
while [ -e "/tmp/.X11-unix/X$D" ] || [ -e "/tmp/.X$D-lock" ]; do D=$((D + 1)); done
Xvfb ":$D" -screen 0 1080x2340x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
trap 'kill $XPID 2>/dev/null; rm -rf "$TMP"' EXIT
sleep 1
export DISPLAY=":$D" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
run() {  # run FRAMES SCENE -> "seconds peakKB"
  rm -rf "$TMP/data"
  /usr/bin/time -f '%e %M' -o "$TMP/t" "$BIN" --scene "$2" --frames "$1" --window 540x1170 --data-dir "$TMP/data" \
    >/dev/null 2>&1 || true
  cat "$TMP/t"
}
printf '%-12s %8s %14s %9s\n' scene fps "first frame ms" "peak MB"
for s in $SCENES; do
  one=$(run 1 "$s")
  many=$(run "$FRAMES" "$s")
  echo "$s $one $many $FRAMES" | awk '{
    d = $4 - $2; fps = d > 0 ? ($6 - 1) / d : 0;
    printf "%-12s %8.1f %14d %9.1f\n", $1, fps, $2 * 1000, ($5 > $3 ? $5 : $3) / 1024 }'
done
