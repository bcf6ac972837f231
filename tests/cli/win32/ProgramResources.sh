#!/bin/sh
# What Windows shows of each program, read from the .exe with icoutils as
# Explorer reads it: an icon group with the program icon at 16, 24, 32, 48
# and 256 pixels, a version resource that names VERSION and the maker, and
# for the window (the first program) a manifest that asks for the common
# controls 6 and per-monitor DPI awareness.
# Usage: sh ProgramResources.sh VERSION WINDOW_EXE OTHER_EXE...
set -eu
version=$1
shift
window=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1: $2"
  exit 1
}
# A resource's UTF-16 text as plain ASCII: the odd bytes dropped.
text_of() {
  wrestool -x "$@" | tr -d '\000'
}
for exe in "$@"; do
  name=$(basename "$exe")
  wrestool -l --type=14 "$exe" | grep -q 'type=14' || fail "$name" "no icon group"
  wrestool -x --type=14 "$exe" >"$work/icon.ico"
  sides=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [ "$sides" = "16 24 32 48 256 " ] || fail "$name" "icon sides are '$sides'"
  text_of --raw --type=16 "$exe" >"$work/version.txt"
  for field in ProductVersion FileVersion; do
    grep -q "$field$version" "$work/version.txt" || fail "$name" "no $field $version"
  done
  grep -q 'CompanyNameVantrel' "$work/version.txt" || fail "$name" "no CompanyName"
  grep -q 'ProductNameVantrel' "$work/version.txt" || fail "$name" "no ProductName"
  grep -q 'FileDescription' "$work/version.txt" || fail "$name" "no FileDescription"
done
wrestool -x --raw --type=24 "$window" >"$work/manifest.xml"
grep -q 'PerMonitorV2, PerMonitor' "$work/manifest.xml" || fail "$(basename "$window")" "no per-monitor DPI awareness"
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$work/manifest.xml" ||
  fail "$(basename "$window")" "no common controls 6"
