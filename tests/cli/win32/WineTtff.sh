#!/bin/sh
# vantrel-cli.exe ttff against the simulated module: the Linux simulator
# serves an RX10 on pseudo-terminals, linked into the wine prefix as COM51
# (GPS) and COM52 (Main), and two cold trials pass. With "stop" Ctrl+C
# (SIGINT, which wine hands to the console's handlers) comes after the first
# trial has passed: the station ends with 128 + 2 and reports that trial.
# The simulator and the links go on every path.
# Usage: sh WineTtff.sh SIM CLI_EXE pass|stop   (WINEPREFIX from scripts/windows)
set -eu
sim=$1
cli=$2
mode=$3
work=$(mktemp -d)
sim_pid=
cli_pid=
cleanup() {
  [ -n "$cli_pid" ] && kill -KILL "$cli_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/com51" "$WINEPREFIX/dosdevices/com52"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Long enough for a trial on a loaded machine; the module's clock runs 50
# times faster, so a cold start takes well under a second.
"$sim" --model RX10 --time-scale 50 --seed 1 --json --dir "$work/ports" >"$work/sim.json" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do
  [ -s "$work/sim.json" ] && break
  sleep 0.1
done
gps=$(sed -n 's/.*"gps":"\([^"]*\)".*/\1/p' "$work/sim.json")
main=$(sed -n 's/.*"main":"\([^"]*\)".*/\1/p' "$work/sim.json")
if [ -z "$gps" ] || [ -z "$main" ]; then
  echo "the simulator named no ports:"
  cat "$work/sim.json" "$work/sim.err"
  exit 1
fi
ln -sfn "$(readlink -f "$gps")" "$WINEPREFIX/dosdevices/com51"
ln -sfn "$(readlink -f "$main")" "$WINEPREFIX/dosdevices/com52"

workdir=$(printf 'Z:%s' "$work/station" | tr / '\\')
# wine's output goes to files, never through a pipe its services inherit.
wine "$cli" ttff --workdir "$workdir" --model RX10 --gps COM51 --main COM52 --start cold --trials 2 --limit 60 \
  --report "$workdir\\report.json" >"$work/out.txt" 2>"$work/err.txt" &
cli_pid=$!
if [ "$mode" = stop ]; then
  # Generous: under load wine and the bring-up may take many seconds.
  for _ in $(seq 600); do
    grep -q '\[PASS:\]' "$work/out.txt" 2>/dev/null && break
    sleep 0.1
  done
  kill -INT "$cli_pid"
fi
status=0
wait "$cli_pid" || status=$?
cli_pid=
passes=$(grep -c '\[PASS:\]' "$work/out.txt" || true)
report() {
  echo "$1"
  echo "--- stdout"
  cat "$work/out.txt"
  echo "--- stderr"
  cat "$work/err.txt"
  exit 1
}
if [ "$mode" = stop ]; then
  [ "$status" = 130 ] || report "ttff ended with $status after Ctrl+C, not 130"
  grep -q 'ttff: stopped by SIGINT' "$work/err.txt" || report "ttff did not say that Ctrl+C stopped it"
  [ "$passes" -ge 1 ] || report "no trial passed before Ctrl+C"
  grep -q '"trials"' "$work/station/report.json" || report "no report of the finished trials"
else
  [ "$status" = 0 ] || report "ttff ended with $status, not 0"
  [ "$passes" = 2 ] || report "$passes [PASS:] lines, not 2"
fi
