#!/usr/bin/env bash
# The real program from a shell. --help, --version and --dump work with no display at all; a first
# argument that looks like a Qt option is the file the window opens.
set -euo pipefail
tabulon="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

headless() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tabulon" "$@"; }

headless --help >help.txt || fail "--help exit $?"
head -n 1 help.txt | grep -qx 'Usage: tabulon \[FILE\]' || fail "--help printed: $(head -n 1 help.txt)"
headless --version >version.txt || fail "--version exit $?"
grep -qx 'Tabulon [0-9][0-9.]*' version.txt || fail "--version printed: $(cat version.txt)"

printf 'ABC' >./-reverse
headless --dump ./-reverse >dump.txt || fail "--dump exit $?"
printf '00000000   414243%10s  %16s    ABC%13s\r\n' '' '' '' >expected.txt
cmp dump.txt expected.txt || fail "--dump wrote: $(od -c dump.txt | head)"
code=0
headless --dump --width 99 ./-reverse >/dev/null 2>err.txt || code=$?
[ "$code" -eq 2 ] || fail "a bad width exits $code"
grep -q '^Usage: tabulon' err.txt || fail "no usage on standard error"
code=0
headless --dump ./missing 2>err.txt || code=$?
[ "$code" -eq 1 ] || fail "a missing file exits $code"
grep -q '^tabulon: Unable to open ./missing!' err.txt || fail "missing file said: $(cat err.txt)"
[ ! -e "$XDG_CONFIG_HOME" ] || fail "an option wrote the settings"

# The window opens on the file "-reverse" rather than taking it as Qt's right-to-left option (the
# Open dialog would show instead).
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  "$1" -reverse &
  pid=$!
  found=0
  timeout 60 xdotool search --sync --all --pid "$pid" --name "^Tabulon - -reverse\$" >/dev/null && found=1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$found" -eq 1 ]
' window "$tabulon" || fail "no window titled \"Tabulon - -reverse\""
echo "command line: all checks passed"
