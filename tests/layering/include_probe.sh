#!/bin/sh
# include_probe.sh CXX DIRS HEADER builds|fails
# Compiles a file that includes HEADER with the include folders DIRS (separated by ':') of one layer:
# "builds" expects it to compile; "fails" expects the header not to be found at all.
cxx=$1 dirs=$2 header=$3 expect=$4
flags=""
old_ifs=$IFS
IFS=:
for d in $dirs; do flags="$flags -I$d"; done
IFS=$old_ifs
# shellcheck disable=SC2086
out=$(printf '#include "%s"\n' "$header" | "$cxx" -std=c++20 -fsyntax-only $flags -x c++ - 2>&1)
status=$?
case $expect in
  builds)
    [ $status -eq 0 ] && exit 0
    echo "including $header should build but did not:"; echo "$out"; exit 1 ;;
  fails)
    if [ $status -ne 0 ] && echo "$out" | grep -q "No such file"; then exit 0; fi
    echo "including $header should fail (header not visible) but gave status $status:"; echo "$out"; exit 1 ;;
esac
echo "usage: include_probe.sh CXX DIRS HEADER builds|fails"; exit 2
