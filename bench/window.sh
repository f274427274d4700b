#!/bin/sh
# Windowed frames under a virtual display (Xvfb, Mesa's software GL on a fixed LP_NUM_THREADS=2 raster
# threads): for every scene, at each window size, with the tutorials seen and with them up (a fresh save),
# the time from start to the end of the first frame (a whole run of one frame, leaving included) and to the
# first frame shown (where the build logs it), frames per second over FRAMES frames after it, peak
# memory, and what a frame costs the GL: draws and triangles a frame (the game's own count, --verbose),
# fragment-shader runs and pixels written per screen pixel (Mesa's counters, GALLIUM_HUD). Then the CPU a
# still home screen takes over 5 s at the usual pace.
#   bench/window.sh [BUILD_DIR] [FRAMES]   (default build/release, 120)
# SIZES="540x1170 1080x2340" and TUTORIALS="seen up" choose the runs; SCENES="Dardos Gancho" the scenes;
# ARGS="--render-scale 0.5" is added to every run.
# "Seen" needs build/bench/bench/seen_tutorials (make bench; SEEN_TOOL=... names another). The frames are
# drawn uncapped (--uncapped) where the build knows it, else at most about 62 a second. Needs Xvfb.
set -eu
BUILD=${1:-build/release}
FRAMES=${2:-120}
BIN="$BUILD/src/app/jollyport"
SEEN_TOOL=${SEEN_TOOL:-build/bench/bench/seen_tutorials}
SIZES=${SIZES:-540x1170 1080x2340}
TUTORIALS=${TUTORIALS:-seen up}
[ -x "$BIN" ] || { echo "no $BIN: build it first (make build-release)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "no Xvfb: apt-get install xvfb" >&2; exit 2; }
case "$TUTORIALS" in *seen*) [ -x "$SEEN_TOOL" ] || { echo "no $SEEN_TOOL: make bench first" >&2; exit 2; } ;; esac
SCENES=${SCENES:-$(sed -n 's/.*"name": "\([^"]*\)", "file": "[^"]*".*/\1/p' scenes/build.json)}
UNCAPPED="${ARGS:-}"
"$BIN" --help 2>&1 | grep -q -- --uncapped && UNCAPPED="--uncapped ${ARGS:-}"
TMP=$(mktemp -d)
# A display number nobody uses.
D=90
while [ -e "/tmp/.X11-unix/X$D" ] || [ -e "/tmp/.X$D-lock" ]; do D=$((D + 1)); done
Xvfb ":$D" -screen 0 1080x2340x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
trap 'kill $XPID 2>/dev/null; rm -rf "$TMP"' EXIT
sleep 1
export DISPLAY=":$D" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
fresh() {  # fresh TUTORIAL: an empty data directory, or one whose player has seen every tutorial
  rm -rf "$TMP/data"
  mkdir -p "$TMP/data"
  [ "$1" = seen ] && "$SEEN_TOOL" "$TMP/data" >/dev/null
  return 0
}
run() {  # run FRAMES SCENE SIZE TUTORIAL [HUD] -> "seconds peakKB" (HUD: Mesa's counters into $TMP/hud)
  fresh "$4"
  rm -rf "$TMP/hud"
  mkdir -p "$TMP/hud"
  if [ $# -ge 5 ]; then
    GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0 GALLIUM_HUD_DUMP_DIR="$TMP/hud" \
      GALLIUM_HUD="ps-invocations,samples-passed" \
      /usr/bin/time -f '%e %M' -o "$TMP/t" "$BIN" --scene "$2" --frames "$1" --window "$3" --data-dir "$TMP/data" \
      $UNCAPPED --verbose >/dev/null 2>"$TMP/log" || true
  else
    /usr/bin/time -f '%e %M' -o "$TMP/t" "$BIN" --scene "$2" --frames "$1" --window "$3" --data-dir "$TMP/data" \
      $UNCAPPED >/dev/null 2>&1 || true
  fi
  cat "$TMP/t"
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print 0}'; }
# The median of a counter over the second half of the frames (past loading).
counter() { [ -s "$TMP/hud/$1" ] && awk '{a[NR]=$1} END {for (i = int(NR/2)+1; i <= NR; i++) print a[i]}' "$TMP/hud/$1" | median || echo 0; }
printf '%-12s %-9s %-4s %7s %8s %7s %8s %6s %8s %6s %6s\n' scene size tuto fps "first ms" "shown" "peak MB" draws triangles "frag/px" "pix/px"
for size in $SIZES; do
  px=$(echo "$size" | awk -Fx '{print $1 * $2}')
  for tuto in $TUTORIALS; do
    for s in $SCENES; do
      one=$(run 1 "$s" "$size" "$tuto")
      many=$(run "$FRAMES" "$s" "$size" "$tuto" hud)
      draws=$(sed -n 's/.* \([0-9]*\) draws and \([0-9]*\) triangles a frame.*/\1 \2/p' "$TMP/log" | tail -n 1)
      [ -n "$draws" ] || draws="- -"
      shown=$(sed -n 's/.*the first shown \([0-9]*\) ms.*/\1/p' "$TMP/log" | tail -n 1)
      [ -n "$shown" ] || shown="-"
      frag=$(counter ps_invocations)
      pix=$(counter samples_passed)
      echo "$s $size $tuto $one $many $FRAMES $draws $frag $pix $px $shown" | awk '{
        d = $6 - $4; fps = d > 0 ? ($8 - 1) / d : 0;
        printf "%-12s %-9s %-4s %7.1f %8d %7s %8.1f %6s %8s %6.2f %6.2f\n", $1, $2, $3, fps, $4 * 1000, $14,
          ($7 > $5 ? $7 : $5) / 1024, $9, $10, $11 / $13, $12 / $13 }'
    done
  done
done
# A still home screen at the usual pace (no --uncapped): the share of one core it takes once started
# (a run of one frame taken from a run of 900).
still() {  # still FRAMES -> "seconds cpuSeconds"
  if [ -x "$SEEN_TOOL" ]; then fresh seen; else fresh up; fi
  /usr/bin/time -f '%e %U %S' -o "$TMP/t" "$BIN" --scene Jollyport --frames "$1" --window 540x1170 --data-dir "$TMP/data" \
    ${ARGS:-} >/dev/null 2>&1 || true
  awk '{print $1, $2 + $3}' "$TMP/t"
}
echo "$(still 1) $(still 900)" | awk '{d = $3 - $1; printf "still home screen at 540x1170, 900 frames: %.1f s, %.0f %% of one core\n", d, (d > 0 ? ($4 - $2) / d * 100 : 0)}'
