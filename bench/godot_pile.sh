#!/usr/bin/env bash
# bench/godot_pile.sh [BUILD_DIR] [RUNS] [settled|falling]: the claw machine's pile (26 bodies, gravity 90,
# physics at 50 Hz, 60 frames a second) in our engine (claw_pile_bench) and in Godot 3 on Bullet
# (bench/godot_pile, Debian's godot3-server), run in turns RUNS times (default 5): settled (the default;
# Settled/1, the pile at rest) or falling (Falling/1, the first second after each of 20 drops, every body
# awake). Prints each engine's median microseconds per frame and our share of Godot's. BUILD_DIR defaults
# to build/bench (make bench).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/bench}
RUNS=${2:-5}
MODE=${3:-settled}
case "$MODE" in
  settled) FILTER='BM_ClawPileSettled/1$' GODOT_ARGS=() FRAMES=6000 ;;  # about as long as our run
  falling) FILTER='BM_ClawPileFalling/1/' GODOT_ARGS=(mode=falling) FRAMES=1200 ;;  # our 20 drops of 60 frames
  *) echo "godot_pile: unknown mode $MODE (settled, falling)" >&2; exit 1 ;;
esac
GODOT=$(command -v godot3-server || true)
if [ -z "$GODOT" ]; then
  echo "godot_pile: godot3-server is missing; install it with tools/deps.sh --bench (apt-get install godot3-server)" >&2
  exit 1
fi
OURS="$BUILD/bench/claw_pile_bench"
if [ ! -x "$OURS" ]; then
  echo "godot_pile: $OURS is missing; build it with make bench" >&2
  exit 1
fi
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
ours=() godot=()
for ((i = 1; i <= RUNS; i++)); do
  o=$("$OURS" --benchmark_filter="$FILTER" --benchmark_min_time=0.2 2>/dev/null |
    sed -n 's/.*frame_us=\([0-9.]*\)\(u\|m\|k\)\?.*/\1\2/p' | head -1)
  case "$o" in *m) o=$(awk -v v="${o%m}" 'BEGIN { print v / 1000 }') ;; *u) o=$(awk -v v="${o%u}" 'BEGIN { print v / 1e6 }') ;; *k) o=$(awk -v v="${o%k}" 'BEGIN { print v * 1000 }') ;; esac
  g=$("$GODOT" --path bench/godot_pile --fixed-fps 60 -- "frames=$FRAMES" "${GODOT_ARGS[@]}" 2>/dev/null | sed -n 's/^godot_pile frame_us=\([0-9.]*\) awake=\([0-9]*\).*/\1 \2/p')
  [ -n "$o" ] && [ -n "$g" ] || { echo "godot_pile: run $i gave no figure (ours '$o', godot '$g')" >&2; exit 1; }
  echo "run $i: ours $o us, godot ${g% *} us (godot bodies awake: ${g#* })"
  ours+=("$o") godot+=("${g% *}")
done
mo=$(printf '%s\n' "${ours[@]}" | median)
mg=$(printf '%s\n' "${godot[@]}" | median)
echo "claw pile, $MODE, microseconds per frame (median of $RUNS): ours $mo, godot3 $mg, ours / godot $(awk -v a="$mo" -v b="$mg" 'BEGIN { printf "%.2f", a / b }')"
