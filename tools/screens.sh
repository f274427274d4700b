#!/bin/sh
# tools/screens.sh OUT_DIR [SCENE...]: screenshots of every screen of every scene in all eight languages
# (OUT_DIR/SCENE/SCREEN_LANG.png) and a contact sheet per scene (OUT_DIR/SCENE.png: a row per screen, a
# column per language), drawn offscreen. Prints what the fit check finds on those screens.
set -e
if [ $# -lt 1 ]; then
  echo "usage: tools/screens.sh OUT_DIR [SCENE...]" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
make -C "$ROOT" build-test >/dev/null
# Mesa keeps a little memory until the process ends.
ASAN_OPTIONS=detect_leaks=0 "$ROOT/build/test/tests/screens/screen_sheet" "$@"
