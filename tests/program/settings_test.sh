#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's settings file under Xvfb: one that never ends (a pipe, a link to /dev/full, 64 MiB
# of line ends) is neither read nor written and the window says so; File > Open Recent across two runs,
# which --dump leaves alone; Save As of a name that is not UTF-8 writes that same file.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"
mkdir -p "$XDG_CONFIG_HOME"
settings="$XDG_CONFIG_HOME/Tabulon.ini"

cat >run.sh <<'EOF'
set -euo pipefail
tabulon="$1"
settings="$XDG_CONFIG_HOME/Tabulon.ini"
fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}
# The window of the program whose name matches, within a minute.
window() {
  timeout 60 xdotool search --sync --all --pid "$pid" --name "$1" 2>/dev/null | head -n 1
}
# Keys to the window whose name matches.
keys() {
  local w
  w="$(window "$1")" || true
  [ -n "$w" ] || fail "no window \"$1\" ($2)"
  shift 2
  xdotool windowfocus --sync "$w" key --delay 100 "$@"
}
# Waits for the program to end; its exit status must be 0.
ended() {
  local code=0
  timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end ($1)"
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with $code ($1)"
  pid=
}
start() {
  "$tabulon" "$@" 2>>stderr.txt &
  pid=$!
}

printf 'ABC' >a.bin
printf 'XY' >b.bin

# Settings files that never end: a message at start, the defaults, and a message at close; the file
# stays as it was, and the memory stays small.
never_ending() {
  local what="$1"
  start a.bin
  [ -n "$(window '^Tabulon Load Settings$')" ] || fail "no message at the start ($what)"
  local peak
  peak="$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")"
  [ "$peak" -lt 1048576 ] || fail "$peak kB resident at the start ($what)"
  keys '^Tabulon Load Settings$' "$what" Return
  keys '^Tabulon - a\.bin$' "$what" alt+x
  keys '^Tabulon Save Settings$' "$what" Return
  ended "$what"
}
mkfifo "$settings"
never_ending "a named pipe"
[ -p "$settings" ] || fail "the pipe was replaced"
rm "$settings"
ln -s /dev/full "$settings"
never_ending "a link to /dev/full"
[ "$(readlink "$settings")" = /dev/full ] || fail "the link to /dev/full was replaced"
rm "$settings"
head -c $((64 << 20)) /dev/zero | tr '\0' '\n' >"$settings"
sum="$(sha256sum <"$settings")"
never_ending "64 MiB of line ends"
[ "$(sha256sum <"$settings")" = "$sum" ] || fail "the 64 MiB file was changed"
rm "$settings"

# Open Recent across two runs: the second run opens the first one's file from the list.
start a.bin
keys '^Tabulon - a\.bin$' "first run" alt+x
ended "first run"
grep -qx "File1=$PWD/a.bin" "$settings" || fail "the first run kept: $(cat "$settings")"
start b.bin
keys '^Tabulon - b\.bin$' "second run" alt+f r 2
keys '^Tabulon - a\.bin$' "the recent file opened" alt+x
ended "second run"
grep -qx "File1=$PWD/a.bin" "$settings" && grep -qx "File2=$PWD/b.bin" "$settings" ||
  fail "the second run kept: $(cat "$settings")"

# --dump reads the file at most and never writes it.
cp "$settings" kept.ini
for options in "" --use-settings; do
  env -u DISPLAY "$tabulon" --dump $options b.bin >/dev/null || fail "--dump $options exit $?"
  cmp -s "$settings" kept.ini || fail "--dump $options changed the settings file"
done

# Save As with the name it proposes writes the file itself, not one named with U+FFFD.
printf 'XYZ' >$'\xff\xfe-x.bin'
start "$PWD/"$'\xff\xfe-x.bin'
keys '^Tabulon - /.*-x\.bin$' "Save As" alt+f a
keys '^Tabulon Save File$' "Save As" Return
# The question whether to replace the file has the dialog's caption too, and the keyboard.
timeout 60 bash -c 'until [ "$(xdotool search --all --pid "$0" --name "^Tabulon Save File\$" | wc -l)" -ge 2 ]; do
  sleep 0.2; done' "$pid" || fail "no question about replacing the file"
xdotool key alt+y
keys '^Tabulon - [^/]*-x\.bin$' "saved" alt+x
ended "Save As"
names="$(ls -1 | grep -a -- '-x\.bin$' | od -An -tx1 | tr -d ' \n')"
[ "$names" = "fffe2d782e62696e0a" ] || fail "the folder holds: $(ls -1 | grep -a -- '-x\.bin$' | od -c)"
grep -qx "File1=$PWD/%FF%FE-x.bin" "$settings" || fail "the recent list kept: $(cat "$settings")"
EOF

xvfb-run -a -s '-screen 0 1280x1024x24' bash run.sh "$tabulon" || fail=1
if [ -n "${fail:-}" ]; then
  cat stderr.txt >&2 2>/dev/null || true
  exit 1
fi
echo "settings: all checks passed"
