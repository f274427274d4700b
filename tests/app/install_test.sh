#!/usr/bin/env bash
# Installs the build into an empty folder and plays the installed program from elsewhere: it must find
# its scenes and assets beside itself. Checks the desktop entry and the AppStream metadata with their
# validators (skipped, exit 77, when those are not installed). Usage: install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.jollyport.Jollyport
for f in bin/jollyport share/jollyport/scenes/build.json share/jollyport/assets/Textos.csv \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
for s in 16 24 32 48 64 128 256 512; do
  [ -e "$prefix/share/icons/hicolor/${s}x$s/apps/$id.png" ] || { echo "no ${s}x$s icon"; exit 1; }
done

unset JP_ROOT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # the offscreen GL driver leaks a little at unload
mkdir "$work/elsewhere"
cd "$work/elsewhere"
# The installed data is the data it reads: with its build table broken, it refuses to start.
cp "$prefix/share/jollyport/scenes/build.json" "$work/build.json"
echo '{' > "$prefix/share/jollyport/scenes/build.json"
if "$prefix/bin/jollyport" --headless --frames 1 >/dev/null 2>&1; then
  echo "the installed program did not read its own share/jollyport"; exit 1
fi
cp "$work/build.json" "$prefix/share/jollyport/scenes/build.json"
"$prefix/bin/jollyport" --headless --screenshot s.png --at 3 >/dev/null 2>&1 || { echo "the installed program failed"; exit 1; }
[ -s s.png ] || { echo "no screenshot"; exit 1; }

skipped=0
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop"
else
  echo "desktop-file-validate is not installed: not checked"; skipped=1
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
else
  echo "appstreamcli is not installed: not checked"; skipped=1
fi
[ "$skipped" -eq 0 ] || exit 77
echo "installed and played from $prefix"
