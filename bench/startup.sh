#!/bin/sh
# Headless start-up of every scene: wall time to the end of the first frame and peak memory, the median
# of RUNS runs each.   bench/startup.sh [BUILD_DIR] [RUNS]   (default build/release, 5)
set -eu
BUILD=${1:-build/release}
RUNS=${2:-5}
BIN="$BUILD/src/app/jollyport"
[ -x "$BIN" ] || { echo "no $BIN: build it first (make build-release)" >&2; exit 2; }
SCENES=$(sed -n 's/.*"name": "\([^"]*\)", "file": "[^"]*".*/\1/p' scenes/build.json)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-12s %10s %10s\n' scene "start ms" "peak MB"
for s in $SCENES; do
  : >"$TMP/ms"; : >"$TMP/kb"
  i=0
  while [ $i -lt "$RUNS" ]; do
    /usr/bin/time -f '%e %M' -o "$TMP/t" "$BIN" --headless --scene "$s" --frames 1 >/dev/null 2>&1
    awk '{printf "%d\n", $1 * 1000}' "$TMP/t" >>"$TMP/ms"
    awk '{print $2}' "$TMP/t" >>"$TMP/kb"
    i=$((i + 1))
  done
  printf '%-12s %10s %10s\n' "$s" "$(median <"$TMP/ms")" "$(median <"$TMP/kb" | awk '{printf "%.1f", $1 / 1024}')"
done
