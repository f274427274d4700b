#!/bin/sh
# tools/window_fit.sh [WxH...]: opens the game's window under a virtual X display with a window manager
# (Xvfb + openbox: apt-get install xvfb xauth openbox) on screens of each size (default 1920x1080,
# 1366x768 and 800x600), twice each on one data folder (the fit of a first launch, then the saved
# placement), and checks that the window with its frame lies inside the screen. Prints each placement;
# exits 1 when one does not fit. Needs the release build (make build-release).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$ROOT/build/release/src/app/jollyport"
for tool in Xvfb openbox python3; do
  command -v "$tool" >/dev/null || { echo "window_fit: $tool is missing (apt-get install xvfb xauth openbox)" >&2; exit 2; }
done
[ -x "$BIN" ] || { echo "window_fit: build it first (make build-release)" >&2; exit 2; }
[ $# -gt 0 ] || set -- 1920x1080 1366x768 800x600
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
display=91
for size in "$@"; do
  display=$((display + 1))
  Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  DISPLAY=":$display" openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  data="$WORK/$size"
  mkdir -p "$data"
  for launch in first second; do
    DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$BIN" --data-dir "$data" --frames 240 --report "$data/$launch.json" \
      >/dev/null 2>&1
    # The frame openbox draws: 1 pixel at the sides, 20 above (the title bar), 5 below.
    python3 - "$data/$launch.json" "$size" "$launch" <<'EOF' || failed=1
import json, sys
report, size, launch = sys.argv[1], sys.argv[2], sys.argv[3]
sw, sh = (int(v) for v in size.split("x"))
w = json.load(open(report)).get("window")
if not w:
    print(f"{size} {launch} launch: no window placement in the report"); sys.exit(1)
left, right, top, bottom = 1, 1, 20, 5
fits = w["x"] - left >= 0 and w["y"] - top >= 0 and w["x"] + w["width"] + right <= sw and w["y"] + w["height"] + bottom <= sh
print(f"{size} {launch} launch: {w['width']} x {w['height']} at {w['x']}, {w['y']}: " + ("inside the screen" if fits else "NOT inside the screen"))
sys.exit(0 if fits else 1)
EOF
  done
  kill "$wm" "$xvfb" 2>/dev/null
  wait "$wm" "$xvfb" 2>/dev/null
done
exit $failed
