#!/usr/bin/env bash
# Lays out what the web page downloads: scenes/ and assets/ of the source tree in OUT, with every WAV
# clip as Ogg Vorbis under the same name but .ogg (the game reads a missing x.wav from x.ogg), and
# without the desktop's icons, and the fonts cut down to the characters the game shows
# (tools/web/subset_fonts.py); OUT.stamp is touched when the content changed. Clips are encoded once into
# CACHE and reused while the WAV is unchanged.
# Usage: tools/web/pack_assets.sh SOURCE_ROOT OUT CACHE
set -euo pipefail
SRC="$1" OUT="$2" CACHE="$3"
command -v oggenc >/dev/null || { echo "web pack: oggenc is missing: run tools/deps.sh --web" >&2; exit 1; }
# Debian's fontTools is in the system's Python, which another python3 on the path may not see.
PY=python3
"$PY" -c 'import fontTools' 2>/dev/null || PY=/usr/bin/python3
"$PY" -c 'import fontTools' 2>/dev/null || { echo "web pack: fontTools is missing: run tools/deps.sh --web" >&2; exit 1; }
rm -rf "$OUT.tmp"
mkdir -p "$OUT.tmp" "$CACHE"
cp -r "$SRC/scenes" "$OUT.tmp/scenes"
cp -r "$SRC/assets" "$OUT.tmp/assets"
rm -rf "$OUT.tmp/assets/icons"
find "$OUT.tmp" -name README.md -delete
(cd "$SRC/assets" && find . -name '*.wav') | while read -r rel; do
  ogg="$CACHE/${rel%.wav}.ogg"
  if [ ! -f "$ogg" ] || [ "$SRC/assets/$rel" -nt "$ogg" ]; then
    mkdir -p "$(dirname "$ogg")"
    oggenc -Q -q 4 -o "$ogg.part" "$SRC/assets/$rel" && mv "$ogg.part" "$ogg"
  fi
  cp "$ogg" "$OUT.tmp/assets/${rel%.wav}.ogg"
  rm "$OUT.tmp/assets/$rel"
done
"$PY" "$SRC/tools/web/subset_fonts.py" "$SRC" "$OUT.tmp"/assets/fonts/*.ttf
# The stamp changes only with the content, so the page is linked again only then.
if [ -d "$OUT" ] && diff -rq "$OUT" "$OUT.tmp" >/dev/null; then
  rm -rf "$OUT.tmp"
else
  rm -rf "$OUT"
  mv "$OUT.tmp" "$OUT"
  touch "$OUT.stamp"
fi
