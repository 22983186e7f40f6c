#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program from a shell. --help, --version and --dump work with no display at all; a first
# argument that looks like a Qt option is the file the window opens; every message is one line on
# standard error.
set -euo pipefail
desktop_entry="$(realpath "$2")"
source "$(dirname "$0")/common.sh" "$1"

headless --help >help.txt || fail "--help exit $?"
head -n 1 help.txt | grep -qx 'Usage: tabulon \[FILE\]' || fail "--help printed: $(head -n 1 help.txt)"
headless --version >version.txt || fail "--version exit $?"
grep -qx 'Tabulon [0-9][0-9.]*' version.txt || fail "--version printed: $(cat version.txt)"

printf 'ABC' >./-reverse
printf '00000000   414243%10s  %16s    ABC%13s\r\n' '' '' '' >abc.txt
mkdir folder
# A settings file the dump leaves alone unless asked: octal would change every line.
mkdir -p "$XDG_CONFIG_HOME"
printf '[Settings]\r\nBase=1\r\n' >"$XDG_CONFIG_HOME/Tabulon.ini"
cp "$XDG_CONFIG_HOME/Tabulon.ini" settings-before.ini

# One run: NAME, the input on standard input (a file, or "pipe:TEXT" for a pipe), the expected exit
# status, standard output's expected file ("-" for empty), standard error's one expected line ("" for
# none), then the arguments.
run() {
  local name="$1" input="$2" status="$3" expected_out="$4" expected_err="$5"
  shift 5
  local code=0
  if [[ "$input" == pipe:* ]]; then
    printf '%s' "${input#pipe:}" | headless "$@" >out.txt 2>err.txt || code=$?
  else
    headless "$@" <"$input" >out.txt 2>err.txt || code=$?
  fi
  [ "$code" -eq "$status" ] || fail "$name: exit $code, not $status ($(cat err.txt))"
  if [ "$expected_out" = "-" ]; then
    [ ! -s out.txt ] || fail "$name: wrote $(od -c out.txt | head -n 3)"
  else
    cmp -s out.txt "$expected_out" || fail "$name: wrote $(od -c out.txt | head -n 3)"
  fi
  if [ -z "$expected_err" ]; then
    [ ! -s err.txt ] || fail "$name: said $(cat err.txt)"
  else
    [ "$(cat err.txt)" = "$expected_err" ] && [ "$(wc -l <err.txt)" -eq 1 ] ||
      fail "$name: said \"$(cat err.txt)\", not \"$expected_err\""
  fi
  echo "ok: $name"
}

help_hint="; see tabulon --help"
run "a file named like an option" /dev/null 0 abc.txt "" --dump ./-reverse
run "standard input from a file" ./-reverse 0 abc.txt "" --dump -
run "standard input from a pipe" "pipe:ABC" 0 abc.txt "" --dump -
run "an empty pipe" "pipe:" 0 - "" --dump -
run "/dev/null" /dev/null 0 - "" --dump /dev/null
run "a pipe as a file" /dev/null 0 abc.txt "" --dump <(printf ABC)
run "a folder" /dev/null 1 - "tabulon: folder: Is a directory" --dump folder
run "a folder on standard input" folder 1 - "tabulon: -: Is a directory" --dump -
run "a missing file" /dev/null 1 - "tabulon: ./missing: No such file or directory" --dump ./missing
run "a bad width" /dev/null 2 - "tabulon: --width must be a number from 1 to 80, not \"99\"$help_hint" \
  --dump --width 99 ./-reverse
run "an unknown option" /dev/null 2 - "tabulon: unknown option --colour$help_hint" --dump --colour ./-reverse
run "no file" /dev/null 2 - "tabulon: --dump needs a FILE$help_hint" --dump
run "a start past the end" /dev/null 2 - "tabulon: ./-reverse: --from 3 is past the end (3 bytes)" \
  --dump --from 3 ./-reverse
run "-h, no such file" /dev/null 1 - "tabulon: -h: No such file or directory; for the options see tabulon --help" -h
run "no display" /dev/null 1 - "tabulon: cannot open the display" ./-reverse
run "no display, no file" /dev/null 1 - "tabulon: cannot open the display"
cmp -s "$XDG_CONFIG_HOME/Tabulon.ini" settings-before.ini || fail "an option changed the settings"
[ "$(ls "$XDG_CONFIG_HOME")" = Tabulon.ini ] || fail "an option wrote beside the settings"
# Standard output on a full disk.
code=0
headless --dump ./-reverse >/dev/full 2>err.txt || code=$?
[ "$code" -eq 1 ] && [ "$(cat err.txt)" = "tabulon: standard output: No space left on device" ] ||
  fail "a full disk: exit $code, said $(cat err.txt)"
# A display that is named but not there is no display either.
code=0
env -u WAYLAND_DISPLAY DISPLAY=:9876 QT_QPA_PLATFORM= "$tabulon" ./-reverse >out.txt 2>err.txt || code=$?
[ "$code" -eq 1 ] && [ "$(cat err.txt)" = "tabulon: cannot open the display" ] ||
  fail "an absent display: exit $code, said $(cat err.txt)"
# With --use-settings the settings file's octal base is taken.
headless --dump --use-settings ./-reverse >octal.txt || fail "--use-settings exit $?"
head -n 1 octal.txt | grep -q '^0* *101102103 ' || fail "--use-settings wrote: $(head -n 1 octal.txt)"

# The window opens on the file "-reverse" rather than taking it as Qt's right-to-left option (the
# Open dialog would show instead). Its WM_CLASS is what the desktop entry's StartupWMClass names.
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  "$1" -reverse &
  pid=$!
  window=$(timeout 60 xdotool search --sync --all --pid "$pid" --name "^Tabulon - -reverse\$" | head -n 1)
  [ -n "$window" ] && xprop -id "$window" WM_CLASS >wm_class.txt
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$window" ]
' window "$tabulon" || fail "no window titled \"Tabulon - -reverse\""
wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")"
grep -qF ", \"$wm_class\"" wm_class.txt || fail "the window's $(cat wm_class.txt), not the class \"$wm_class\""
echo "command line: all checks passed"
