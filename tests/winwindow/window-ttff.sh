#!/usr/bin/env bash
# The Windows window as an operator meets it, under wine on the run's X
# server (the Xvfb of scripts/windows): the simulated RX10 (the Linux
# simulator, its two pseudo-terminals linked into the wine prefix as COM
# ports and listed in SERIALCOMM), the ports in the Config.ini of a folder
# with a Chinese name given by --workdir, then real clicks
# and keys: Setup and OK, the tool bar's Run, Start, a TTFF pass in the
# status pane and in ttff.csv, a screenshot, the about box with its Chinese
# text, and the window's close.
# Usage: window-ttff.sh VANTREL.EXE PROBE.EXE SCREENGRAB.EXE SIM SCREENSHOT.PNG
# WINEPREFIX and the rest of wine's environment come from scripts/windows.
set -euo pipefail
vantrel=$1 probe=$2 grab=$3 sim=$4 shot=$5
caption="Tarvix Vantrel V3.00"
: "${WINEPREFIX:?run through scripts/windows}" "${DISPLAY:?run through scripts/windows}"

work=$(mktemp -d)
mkdir -p "$(dirname "$shot")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$WINEPREFIX/dosdevices/com53" "$WINEPREFIX/dosdevices/com54"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window-ttff: $*" >&2
  wine "$grab" "$(winepath -w "${shot%.png}-failed.png" 2>/dev/null)" 2>/dev/null \
    && echo "window-ttff: the screen is in ${shot%.png}-failed.png" >&2
  echo "--- status pane:" >&2
  wine "$probe" text "$caption" 1017 2>/dev/null | tr -d '\r' >&2 || true
  echo "--- the module's restarts and fixes:" >&2
  grep -v '"event":"epoch"' "$work/truth.jsonl" >&2 2>/dev/null || true
  exit 1
}

# wine's errors go to a file; its programs end their lines with CR LF.
wine_run() { wine "$@" 2>>"$work/wine.err" | tr -d '\r'; }

# The module's clock runs ten times faster, and a cold start takes 4 s: the
# station's ticks see the fix gone even when wine holds back a read for a
# second or two, as it does now and then on a loaded machine (the ticks see
# the state after what was read, not each sentence).
"$sim" --model RX10 --time-scale 10 --ttff-cold 40 --seed 1 --json --truth "$work/truth.jsonl" >"$work/ports.json" 2>"$work/sim.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/ports.json" ] && break; sleep 0.1; done
gps=$(sed -n 's/.*"gps":"\([^"]*\)".*/\1/p' "$work/ports.json")
main=$(sed -n 's/.*"main":"\([^"]*\)".*/\1/p' "$work/ports.json")
[ -n "$gps" ] && [ -n "$main" ] || fail "the simulator gave no ports: $(cat "$work/sim.err")"
ln -sf "$gps" "$WINEPREFIX/dosdevices/com53"
ln -sf "$main" "$WINEPREFIX/dosdevices/com54"
for n in 53 54; do
  wine_run reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\Serial$n" /d "COM$n" /f >"$work/reg.out"
done

# The station's folder has a Chinese name, given on the command line.
station_dir="$work/测试 站"
mkdir "$station_dir"
printf '[Setting]\r\nTestTimes=1\r\nFixTimeout=60\r\nModel=0\r\nGpsComName=COM53\r\nMainComName=COM54\r\n' \
  >"$station_dir/Config.ini"
LC_ALL=C.UTF-8 wine "$vantrel" --workdir "$(LC_ALL=C.UTF-8 winepath -w "$station_dir")" \
  >"$work/vantrel.out" 2>"$work/vantrel.err" &
station=$!
pids+=($station)

wine_run "$probe" window "$caption" 60 >/dev/null || fail "the window did not open"

# A real click in the middle of a rectangle "X Y WIDTH HEIGHT".
click() {
  local x y w h
  read -r x y w h <<<"$1"
  [ -n "$h" ] || return 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

# The tool bar's Setup, the settings dialog's OK on the ports of Config.ini,
# then the tool bar's Run.
click "$(wine_run "$probe" tool "$caption" 32775)" || fail "no Setup button"
wine_run "$probe" window SET 30 >/dev/null || fail "the settings dialog did not open"
click "$(wine_run "$probe" control SET 1)" || fail "no OK in the settings dialog"
for _ in $(seq 100); do wine_run "$probe" window SET 0 >/dev/null || break; sleep 0.1; done
click "$(wine_run "$probe" tool "$caption" 32776)" || fail "no Run button"
wine_run "$probe" wait "$caption" 1017 "[INFO:] GPS NMEA output pass!" 60 >"$work/status" \
  || fail "the module was not brought up"

click "$(wine_run "$probe" control "$caption" 1007)" || fail "no Start button"
wine_run "$probe" wait "$caption" 1017 "[PASS:]" 120 >"$work/status" || fail "no TTFF pass"
grep -E '^\[PASS:\] \[1 T\]TTFF +[0-9]+\.[0-9]s, AVG TTFF: [0-9]+\.[0-9]s' "$work/status" >/dev/null \
  || fail "the pass line is not as the station writes it: $(cat "$work/status")"

wine_run "$grab" "$(winepath -w "$shot" 2>/dev/null)" "$caption" || fail "no screenshot"

# The about box from the window's system menu (Alt+Space, its last item),
# with its Chinese OK button, shot and then pressed. Each key waits for what
# the one before opens: on a loaded machine the menu may come late.
xdotool key alt+space
wine_run "$probe" menu 30 || fail "the system menu did not open"
xdotool key End Return
wine_run "$probe" window "About Vantrel" 30 >/dev/null || fail "the about box did not open"
[ "$(wine_run "$probe" text "About Vantrel" 1)" = "确定" ] || fail "the about box's button is not 确定"
wine_run "$grab" "$(winepath -w "${shot%.png}-about.png" 2>/dev/null)" "About Vantrel" || fail "no screenshot"
click "$(wine_run "$probe" control "About Vantrel" 1)" || fail "no button in the about box"
for _ in $(seq 100); do wine_run "$probe" window "About Vantrel" 0 >/dev/null || break; sleep 0.1; done

wine_run "$probe" close "$caption" || fail "the window could not be closed"
for _ in $(seq 300); do kill -0 "$station" 2>/dev/null || break; sleep 0.1; done
kill -0 "$station" 2>/dev/null && fail "the station did not end after its window closed"
wait "$station" || fail "the station ended with status $?"
# What the window booked is on the disk too.
grep -q "RX10" "$station_dir/ttff.csv" || fail "ttff.csv holds no trial in $station_dir"
echo "window-ttff: a TTFF pass booked; screenshot in $shot"
