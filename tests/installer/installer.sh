#!/usr/bin/env bash
# The Windows installer as a bench PC meets it, in a fresh wine prefix of its
# own (a temporary folder, its own wine server) on the X server of
# scripts/windows:
# - "setup.exe /S" installs the programs into Program Files\Vantrel, and the
#   installed vantrel-cli.exe runs;
# - the Start-menu entry names the station folder as its working directory
#   (read with the shell's IShellLinkW by vantrel-shortcut), and the window
#   started from its command in that folder, with %USERPROFILE% expanded as
#   the shell expands it, keeps Config.ini there, not in Program Files;
# - the entry in the list of installed programs is in the registry, and
#   the Active Setup entry that makes other users' station folders;
# - installing over an earlier version (its files and entry made older
#   here) replaces it in the same folder;
# - "uninstall.exe /S" removes the programs, the shortcut and the entry and
#   leaves the station folder as it was;
# - "/D=DIR" installs elsewhere, and the uninstaller finds it there.
# Usage: installer.sh SETUP.EXE VERSION SHORTCUT.EXE PROBE.EXE
set -euo pipefail
setup=$1 version=$2 shortcut=$3 probe=$4
caption="Tarvix Vantrel V3.00"
: "${DISPLAY:?run through scripts/windows}"
[ -f "$setup" ] || { echo "installer: no $setup (scripts/windows makes it)" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
# Wine links the prefix's Documents to $HOME's: a home of the test's own.
export HOME=$work/home
export WINEDEBUG=-all
# No Mono or Gecko, and no Linux menu entries made from the Start menu's.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
window=
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null
  wineserver --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "installer: $*" >&2
  exit 1
}
# wine's errors go to a file; its programs end their lines with CR LF.
wine_run() { wine "$@" 2>>"$work/wine.err" </dev/null | tr -d '\r'; }
# Every process of the prefix ended: an NSIS uninstaller runs as a copy of
# itself that its first process does not wait for.
settled() { wineserver --wait; }

wineboot --init >/dev/null 2>&1 || true
settled
[ -f "$WINEPREFIX/system.reg" ] || fail "wineboot made no prefix"

programs="$WINEPREFIX/drive_c/Program Files/Vantrel"
lnk='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Vantrel.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'
# What makes the station folder of every other user at their next sign-in.
active_setup='HKLM\Software\Microsoft\Active Setup\Installed Components\Vantrel'

cp "$setup" "$work/vantrel-setup.exe"
wine_run "$work/vantrel-setup.exe" /S >/dev/null || fail "setup.exe /S ended with $?"
settled
for file in vantrel.exe vantrel-cli.exe vantrel-sim.exe README.txt uninstall.exe; do
  [ -f "$programs/$file" ] || fail "no $file in Program Files\\Vantrel"
done
[ "$(wine_run 'C:\Program Files\Vantrel\vantrel-cli.exe' --version)" = "vantrel-cli $version" ] ||
  fail "the installed vantrel-cli.exe --version did not say $version"

# The Start-menu entry: target, arguments and working directory.
mapfile -t link < <(wine_run "$shortcut" show "$lnk")
[ "${link[0]:-}" = 'C:\Program Files\Vantrel\vantrel.exe' ] || fail "the shortcut starts '${link[0]:-}'"
[ "${link[1]:-}" = '--workdir "%USERPROFILE%\Documents\Vantrel"' ] || fail "the shortcut's arguments are '${link[1]:-}'"
[ "${link[2]:-}" = '%USERPROFILE%\Documents\Vantrel' ] || fail "the shortcut works in '${link[2]:-}'"

entry=$(wine_run reg query "$key")
for value in 'DisplayName    REG_SZ    Vantrel' "DisplayVersion    REG_SZ    $version" 'Publisher    REG_SZ    Vantrel' \
  'UninstallString    REG_SZ    "C:\Program Files\Vantrel\uninstall.exe"' 'EstimatedSize    REG_DWORD    0x'; do
  grep -qF "$value" <<<"$entry" || fail "the uninstall entry has no '$value':"$'\n'"$entry"
done

wine_run reg query "$active_setup" /v StubPath | grep -qF 'md "%USERPROFILE%\Documents\Vantrel"' ||
  fail "no Active Setup entry that makes the station folder"

# The station folder, made for the installing user; a result of theirs in it.
profile=$(wine_run cmd /c echo '%USERPROFILE%')
station=$(winepath -u "$profile\\Documents\\Vantrel" 2>/dev/null)
[ -d "$station" ] || fail "no station folder $station"
echo "trial 1 passed" >"$station/results.txt"
before=$(cksum <"$station/results.txt")

# The window from the Start menu: it opens, closes, and keeps its settings
# in the station folder.
wine "$shortcut" start "$lnk" >"$work/window.out" 2>"$work/window.err" </dev/null &
window=$!
wine_run "$probe" window "$caption" 60 >/dev/null || fail "the window did not open: $(cat "$work/window.err")"
wine_run "$probe" close "$caption" || fail "the window could not be closed"
status=0
wait "$window" || status=$?
window=
[ "$status" = 0 ] || fail "the window ended with $status"
[ -f "$station/Config.ini" ] || fail "no Config.ini in the station folder"
[ ! -e "$programs/Config.ini" ] || fail "Config.ini was written in Program Files"

# An earlier version: older files and an older entry, replaced in place.
echo "an earlier vantrel-cli" >"$programs/vantrel-cli.exe"
wine_run reg add "$key" /v DisplayVersion /d 0.9.0 /f >/dev/null
wine_run "$work/vantrel-setup.exe" /S >/dev/null || fail "setup.exe /S over the earlier version ended with $?"
settled
[ "$(wine_run 'C:\Program Files\Vantrel\vantrel-cli.exe' --version)" = "vantrel-cli $version" ] ||
  fail "the upgrade left the earlier vantrel-cli.exe"
wine_run reg query "$key" /v DisplayVersion | grep -qF "REG_SZ    $version" || fail "the upgrade left the earlier entry"

wine_run 'C:\Program Files\Vantrel\uninstall.exe' /S >/dev/null || fail "uninstall.exe /S ended with $?"
settled
[ ! -e "$programs" ] || fail "the uninstaller left $(ls "$programs")"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantrel.lnk" ] ||
  fail "the uninstaller left the shortcut"
wine_run reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left the uninstall entry"
wine_run reg query "$active_setup" >/dev/null 2>&1 && fail "the uninstaller left the Active Setup entry"
[ "$(cksum <"$station/results.txt")" = "$before" ] || fail "the uninstaller changed the station folder's file"
[ -f "$station/Config.ini" ] || fail "the uninstaller removed the station's Config.ini"

# /D=DIR: the folder IT's tools choose; the uninstaller goes there.
wine_run "$work/vantrel-setup.exe" /S '/D=C:\Bench\Vantrel' >/dev/null || fail "setup.exe /S /D= ended with $?"
settled
[ -f "$WINEPREFIX/drive_c/Bench/Vantrel/vantrel-cli.exe" ] || fail "/D= did not install into C:\\Bench\\Vantrel"
[ ! -e "$programs" ] || fail "/D= installed into Program Files too"
wine_run 'C:\Bench\Vantrel\uninstall.exe' /S >/dev/null || fail "uninstall.exe /S of C:\\Bench\\Vantrel ended with $?"
settled
[ ! -e "$WINEPREFIX/drive_c/Bench/Vantrel" ] || fail "the uninstaller left C:\\Bench\\Vantrel"
