#!/usr/bin/env bash
# A release build keeps the terminal quiet: the scripted road prints nothing on standard error without
# --verbose (and its debug lines with it), and a window without a sound device prints exactly one line,
# that the game runs silent. The window part needs Xvfb and a machine without a sound card (else it is
# skipped). Usage: quiet_release_test.sh PATH/TO/jollyport SOURCE_ROOT
set -euo pipefail
bin="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

"$bin" --headless --frames 3720 --script "$root/tests/app/fixture/road.script.json" 2>"$work/err" >/dev/null
[ ! -s "$work/err" ] || { echo "the scripted road printed on standard error:"; head "$work/err"; exit 1; }
"$bin" --headless --scene Jollyport --frames 30 --verbose 2>"$work/err" >/dev/null
grep -q '^>>ActualizarVidas' "$work/err" || { echo "--verbose did not print the debug log"; exit 1; }

if ! command -v xvfb-run >/dev/null || [ -n "$(ls /dev/snd/pcm* 2>/dev/null)" ]; then
  echo "no Xvfb, or a sound card here: the silent-window line is not checked"; exit 77
fi
env -u SDL_AUDIODRIVER xvfb-run -a -s '-screen 0 1366x768x24' "$bin" --scene demo.scene.json --frames 10 \
  --data-dir "$work/data" 2>"$work/err" >/dev/null
if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q 'runs silent' "$work/err"; then
  echo "without a sound device the window printed:"; cat "$work/err"; exit 1
fi
grep -q '^>>\|Drawing with' "$work/data/jollyport.log" || { echo "the log file lacks the debug log"; exit 1; }
echo "quiet: $(cat "$work/err")"
