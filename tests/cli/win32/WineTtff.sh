#!/bin/sh
# vantrel-cli.exe ttff against the simulated module: the Linux simulator
# serves an RX10 on pseudo-terminals, linked into the wine prefix as COM51
# (GPS) and COM52 (Main), and two cold trials pass. With "stop" Ctrl+C
# (SIGINT, which wine hands to the console's handlers) comes after the first
# trial has passed: the station ends with 128 + 2 and reports that trial.
# "stations" and "stations-stop" do the same through ttff --stations, the
# station tested by a child process whose lines come through the parent.
# The parent passes the stop on through the child's stop event (wine 8
# cannot send a Ctrl+Break): the child stops as on Ctrl+Break, with
# 128 + 15, after writing the report of its finished trials, which the
# parent's report holds.
# "stations-kill" kills the parent outright during the test: its child ends
# with it (the job of each child ends it when the parent's handle goes),
# rather than running its many trials to the end.
# "stations-utf8" is "stations" in a working folder named in Chinese, with
# the stations file and the report in it, while wine's ANSI code page is
# 1252: none of those names is in the code page, so only the command line
# read as UTF-16, and paths made from UTF-8, reach them. Wine takes the
# Windows locale from the Unix locale's language (C: en-US, ANSI code page
# 1252; zh_CN would give 936) and reads its own command line in the Unix
# locale's charset, which must be UTF-8 to carry the name at all.
# The simulator and the links go on every path.
# Usage: sh WineTtff.sh SIM CLI_EXE pass|stop|stations|stations-stop|stations-kill|stations-utf8
# (WINEPREFIX from scripts/windows)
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

# The module's clock runs ten times faster and a cold start takes 3 s: long
# enough for the station's ticks to see the fix gone on a loaded machine,
# where wine may hold back a read for a second or two.
"$sim" --model RX10 --time-scale 10 --ttff-cold 30 --seed 1 --json --dir "$work/ports" >"$work/sim.json" 2>"$work/sim.err" &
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

windows() {
  printf 'Z:%s' "$1" | tr / '\\'
}
report_file=$work/report.json
locale=
case "$mode" in
  stations-utf8)
    station_dir="$work/$(printf '\346\265\213\350\257\225\347\253\231')"
    mkdir -p "$station_dir"
    echo 'RX10 gps=COM51 main=COM52' >"$station_dir/stations.txt"
    station="--stations $(windows "$station_dir/stations.txt")"
    report_file="$station_dir/$(printf '\346\212\245\345\221\212').json"
    locale=C.UTF-8
    ;;
  stations*)
    echo 'RX10 gps=COM51 main=COM52' >"$work/stations.txt"
    station="--stations $(windows "$work/stations.txt")"
    ;;
  pass)
    # The model and ports from Config.ini, in a folder whose name is not
    # ASCII: read through its UTF-8 path as on Linux.
    station_dir="$work/$(printf 'station-\303\274')"
    mkdir -p "$station_dir"
    printf '[Setting]\r\nModel=0\r\nGpsComName=COM51\r\nMainComName=COM52\r\n' >"$station_dir/Config.ini"
    station=
    ;;
  *) station='--model RX10 --gps COM51 --main COM52' ;;
esac
# wine's output goes to files, never through a pipe its services inherit.
trials=2
[ "$mode" != stations-kill ] || trials=100
# shellcheck disable=SC2086 # $station is words
env ${locale:+LC_ALL=$locale LANG=$locale} wine "$cli" ttff --workdir "$(windows "${station_dir:-$work/station}")" $station \
  --start cold --trials $trials --limit 60 --report "$(windows "$report_file")" >"$work/out.txt" 2>"$work/err.txt" &
cli_pid=$!
case "$mode" in *stop | *kill) stop=1 ;; *) stop= ;; esac
if [ -n "$stop" ]; then
  # Generous: under load wine and the bring-up may take many seconds.
  for _ in $(seq 600); do
    grep -q '\[PASS:\]' "$work/out.txt" 2>/dev/null && break
    sleep 0.1
  done
  if [ "$mode" = stations-kill ]; then
    kill -KILL "$cli_pid"
  else
    kill -INT "$cli_pid"
  fi
fi
status=0
wait "$cli_pid" || status=$?
cli_pid=
# Trials' pass lines carry their number; the module's verdict follows them.
passes=$(grep -c '\[PASS:\] \[' "$work/out.txt" || true)
report() {
  echo "$1"
  echo "--- stdout"
  cat "$work/out.txt"
  echo "--- stderr"
  cat "$work/err.txt"
  exit 1
}
if [ "$mode" = stations-kill ]; then
  # Generous: the machine is shared and wine ends a job's processes in its
  # own time; the child alone would run a hundred trials.
  # Each Windows process of wine is a Linux process with its command line:
  # the child's names its own working directory.
  child="$(basename "$work")\\station\\station-1"
  for _ in $(seq 50); do
    # Through a file: a grep of ps's pipe would find itself.
    ps -ww -eo args >"$work/processes.txt"
    grep -qF -- "$child" "$work/processes.txt" || exit 0
    sleep 0.2
  done
  report "the station's child outlived its parent"
elif [ -n "$stop" ]; then
  [ "$status" = 130 ] || report "ttff ended with $status after Ctrl+C, not 130"
  grep -q 'ttff: stopped by SIGINT' "$work/err.txt" || report "ttff did not say that Ctrl+C stopped it"
  [ "$passes" -ge 1 ] || report "no trial passed before Ctrl+C"
  case "$mode" in
    stations*)
      grep -q '"exit_status": 143' "$report_file" || report "the station's child was not stopped"
      grep -q '"result": "pass"' "$work/station/station-1/ttff-report.json" ||
        report "the station's child wrote no report of its finished trials"
      grep -q '"result": "pass"' "$report_file" || report "the parent's report holds none of the child's trials"
      ;;
    *) grep -q '"result": "pass"' "$report_file" || report "no report of the finished trials" ;;
  esac
else
  [ "$status" = 0 ] || report "ttff ended with $status, not 0"
  [ "$passes" = 2 ] || report "$passes [PASS:] lines, not 2"
  case "$mode" in
    stations*) [ "$(grep -c '^\[station-1\] \[PASS:\] \[' "$work/out.txt")" = 2 ] ||
      report "the station's lines did not come through with its name" ;;
  esac
  case "$mode" in
    pass) [ -s "$station_dir/log.txt" ] || report "no log.txt in $station_dir" ;;
    stations-utf8)
      [ -s "$station_dir/station-1/log.txt" ] || report "the child kept no log.txt in $station_dir/station-1"
      grep -q '"result": "pass"' "$report_file" || report "no report at $report_file"
      ;;
  esac
fi
