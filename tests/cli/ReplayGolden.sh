#!/bin/sh
# replay of the real receiver captures prints what replay.golden holds: the
# receiver's state after each capture, read line by line and in odd-sized
# pieces, and the window's controls after the capture with garbage. The same
# file is checked on Linux and, under wine, on Windows, so both print alike
# (a Windows build ends its lines with CR LF, which the comparison ignores).
# Usage: sh ReplayGolden.sh DATA_DIR GOLDEN [--wine] CLI
# With VANTREL_UPDATE_GOLDEN=1 it writes GOLDEN instead.
set -eu
data=$1
golden=$2
shift 2
wine=
if [ "$1" = --wine ]; then
  wine=wine
  shift
fi
cli=$1
out=$(mktemp)
trap 'rm -f "$out" "$out.part" "$out.err"' EXIT

# A capture's path as the program takes it: Windows sees / as drive Z:.
capture() {
  if [ -n "$wine" ]; then
    printf 'Z:%s' "$data/$1.log" | tr / '\\'
  else
    printf '%s' "$data/$1.log"
  fi
}

# run CAPTURE OPTION...
run() {
  name=$1
  shift
  echo "# replay $* $name.log" >>"$out"
  # wine's output goes to files, never through a pipe its services inherit.
  $wine "$cli" replay "$@" "$(capture "$name")" >"$out.part" 2>"$out.err" ||
    { echo "replay $* $name.log failed:"; cat "$out.err"; exit 1; }
  tr -d '\r' <"$out.part" >>"$out"
}

for name in bn-9015 rgm3800 bu353-glonass gp-320fw-2019-04-07-coldboot quectelLC79D; do
  run "$name" --state --talkers all
  run "$name" --state --chunk bytes:7
done
run gp-320fw-2019-04-07-coldboot

if [ "${VANTREL_UPDATE_GOLDEN:-}" = 1 ]; then
  cp "$out" "$golden"
  exit 0
fi
if ! diff -u "$golden" "$out"; then
  echo "replay's output differs from $golden"
  exit 1
fi
