#!/bin/sh
# The RX30 on Windows: vantrel-cli.exe runs two hot-start trials through the
# runner, which is vantrel-sim.exe copied as Bat\gps50.exe in the station's
# folder. The Linux simulator's null-modem pairs stand in for com0com,
# linked into the wine prefix: the runner writes to COM61 (PAIR), the
# station reads COM62 (GPS); COM63 is the Main port, only named in the
# runner's configuration. So the station's command line for the runner
# (" Bat\gpsconfig50.xml Hot_Starts"), its start in a job and its stop at
# each restart are those of a Windows bench.
# Usage: sh WineRx30.sh SIM CLI_EXE SIM_EXE   (WINEPREFIX from scripts/windows)
set -eu
sim=$1
cli=$2
sim_exe=$3
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/com61" "$WINEPREFIX/dosdevices/com62" "$WINEPREFIX/dosdevices/com63"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

report() {
  echo "$1"
  for file in out.txt err.txt pairs.err; do
    echo "--- $file"
    cat "$work/$file" 2>/dev/null || true
  done
  exit 1
}

"$sim" pair --count 2 --json >"$work/pairs.json" 2>"$work/pairs.err" &
sim_pid=$!
for _ in $(seq 100); do
  [ -s "$work/pairs.json" ] && break
  sleep 0.1
done
port() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p" "$work/pairs.json"; }
[ -n "$(port pair1.a)" ] || report "the simulator made no pairs"
ln -sfn "$(port pair0.a)" "$WINEPREFIX/dosdevices/com61"
ln -sfn "$(port pair0.b)" "$WINEPREFIX/dosdevices/com62"
ln -sfn "$(port pair1.a)" "$WINEPREFIX/dosdevices/com63"

station="$work/station"
mkdir -p "$station/Bat"
cp "$sim_exe" "$station/Bat/gps50.exe"
# The stand-in's own keys: a chip ten times faster, the same draws each run,
# and hot starts of 10 chip seconds: a second without a fix after each
# restart, which the station's 100 ms ticks see on a loaded machine too (a
# hot start's usual 1-2 s would be gone again within a tick or two).
printf '<?xml version="1.0"?>\n<glgps>\n[CONFIG]\nTimeScale="10"\nTtffHot="10"\nSeed="7"\n</glgps>\n' \
  >"$station/Bat/gpsconfig50.xml"

windows() {
  printf 'Z:%s' "$1" | tr / '\\'
}
# wine's output goes to files, never through a pipe its services inherit.
status=0
wine "$cli" ttff --workdir "$(windows "$station")" --model RX30 --rf-type 0 --gps COM62 --pair COM61 \
  --main COM63 --start hot --trials 2 --limit 60 >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || report "ttff ended with $status, not 0"
# A trial's pass line carries its number; the module's verdict follows them.
[ "$(grep -c '^\[PASS:\] \[' "$work/out.txt")" = 2 ] || report "not two [PASS:] lines"
# The station wrote the ports into the runner's configuration, and the chip
# reported its own fix, which the wire line quotes.
grep -q 'acNmeaPort="COM61:115200"' "$station/Bat/gpsconfig50.xml" || report "the runner's configuration names no PAIR port"
grep -q 'chip TTFF' "$work/out.txt" || report "no chip TTFF in the wire lines"
