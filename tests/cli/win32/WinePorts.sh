#!/bin/sh
# vantrel-cli.exe ports --json lists what the registry's SERIALCOMM table
# holds: a COM port the test adds under a device name of its own among the
# COM ports, and a com0com pair end among the virtual PAIR ports. The values
# are removed again on every path.
# Usage: sh WinePorts.sh CLI_EXE    (WINEPREFIX from scripts/windows)
set -eu
cli=$1
key='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
work=$(mktemp -d)
cleanup() {
  wine reg delete "$key" /v '\Device\VantrelTest77' /f >/dev/null 2>&1 || true
  wine reg delete "$key" /v '\Device\com0com17' /f >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# wine's output goes to files, never through a pipe its services inherit.
wine reg add "$key" /v '\Device\VantrelTest77' /t REG_SZ /d COM77 /f >"$work/reg.txt" 2>&1
wine reg add "$key" /v '\Device\com0com17' /t REG_SZ /d CNCA17 /f >>"$work/reg.txt" 2>&1
wine "$cli" ports --json >"$work/out.txt" 2>"$work/err.txt" || {
  echo "ports --json failed:"
  cat "$work/out.txt" "$work/err.txt"
  exit 1
}
json=$(tr -d '\r' <"$work/out.txt")
list() {
  printf '%s' "$json" | sed -n "s/.*\"$1\":\[\([^]]*\)\].*/\1/p"
}
fail=0
case "$(list com)" in
  *'"COM77"'*) ;;
  *) echo "COM77 is not among the COM ports"; fail=1 ;;
esac
case "$(list virtual_pair)" in
  *'"CNCA17"'*) ;;
  *) echo "CNCA17 is not among the virtual PAIR ports"; fail=1 ;;
esac
case "$(list com)$(list virtual_gps)" in
  *'"CNCA17"'*) echo "CNCA17 is listed as a COM or virtual GPS port"; fail=1 ;;
esac
case "$json" in
  *'"details":{}'*) ;;
  *) echo "the registry tells nothing of a port, yet details were listed"; fail=1 ;;
esac
if [ "$fail" != 0 ]; then
  echo "ports --json printed: $json"
  exit 1
fi
