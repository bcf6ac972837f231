#!/bin/sh
# vantrel-cli.exe results, built without SQLite, says that it keeps no
# results database, exits 1 and leaves the file it was given alone.
# Usage: sh WineResults.sh CLI_EXE    (WINEPREFIX from scripts/windows)
set -eu
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'kept' >"$work/results.db"
status=0
# wine's output goes to files, never through a pipe its services inherit.
wine "$cli" results list --workdir "$work" >"$work/out.txt" 2>"$work/err.txt" || status=$?
if [ "$status" != 1 ] || ! grep -q 'The results database is not available in this build.' "$work/err.txt"; then
  echo "results list ended with $status and printed:"
  cat "$work/out.txt" "$work/err.txt"
  exit 1
fi
[ "$(cat "$work/results.db")" = kept ] || { echo "results.db was changed"; exit 1; }
