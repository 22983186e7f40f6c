#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program saving, in a window under Xvfb driven with xdotool: a file-size limit fails the save
# and keeps the edits; a save in place killed half way is put back by every name of the file, but not
# over what another program wrote since; Print to File onto a named pipe without a reader says so; the
# save of an edited 2 GiB file cancelled half way leaves it whole; a byte saved into a 64 GiB sparse
# file changes nothing else.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"
pid=""
xvfb=""
at_exit() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
# An X server of its own, on a display number it chooses itself (so beside other runs).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "no X server"
export DISPLAY=":$(cat "$work/display")" XDG_CACHE_HOME="$work/cache"

# The window (or box) of the running program whose title is exactly $1, once it is there.
window() { timeout 30 xdotool search --sync --all --pid "$pid" --name "^$1\$" | head -n 1; }
# Keys to the window titled $1.
keys() {
  local id
  id="$(window "$1")" || fail "no window \"$1\""
  xdotool windowfocus --sync "$id"
  shift
  xdotool "$@"
}
# Starts the program on a file (with a command before it, e.g. a ulimit).
launch() {
  local file="$1"
  shift
  bash -c "$* exec \"\$0\" \"\$1\"" "$tabulon" "$file" >/dev/null 2>&1 &
  pid=$!
}
# The same, then waits for its window.
start() {
  launch "$@"
  window "Tabulon - .*" >/dev/null || fail "no window on $1"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
stop() {
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# 1. ulimit -f 1 and a 4 KiB file: the save fails with the system's reason, the edits stay (Mod), and
# closing asks about them.
head -c 4096 /dev/urandom >f4k.bin
cp f4k.bin f4k.orig
start f4k.bin "ulimit -f 1;"
keys "Tabulon - f4k.bin" type 41
keys "Tabulon - f4k.bin" key F2
window "Tabulon Save File" >/dev/null || fail "the save under a file-size limit showed no message"
ended && fail "the save under a file-size limit ended the program"
cmp -s f4k.bin f4k.orig || fail "the failed save changed the file"
keys "Tabulon Save File" key Return
keys "Tabulon - f4k.bin" key alt+x
window "Tabulon Close" >/dev/null || fail "the edits were not kept after the failed save"
keys "Tabulon Close" key n
timeout 30 bash -c "while kill -0 $pid 2>/dev/null; do sleep 0.1; done" || fail "No at the close did not end it"
pid=""
echo "file-size limit: ok"

# 2. A 128 MiB file with a second name is saved in place whole: a byte inserted at its start and typed
# over, F2, kill -9 as soon as the first new byte is in the file. (A byte only typed over would be
# written alone, one page, too fast to catch.) Then the same for a save of bytes only written over.
mkdir -p data config
printf '[Settings]\r\nInsert Mode=1\r\n' >config/Tabulon.ini
head -c $((128 << 20)) /dev/urandom >original.bin
first="$(od -An -tx1 -N1 original.bin | tr -d ' ')"
typed=ff
[ "$first" = ff ] && typed=00
inverted="$(printf %02x $((0x$first ^ 0xff)))"
# The edits before the save: a byte inserted at the start and typed over (its first byte becomes
# $typed), or every byte inverted by Boolean Not of the whole file (its first byte becomes $inverted).
insert_byte() {
  keys "Tabulon - .*" key Insert
  keys "Tabulon - .*" type "$typed"
}
invert_all() {
  keys "Tabulon - .*" key ctrl+a
  keys "Tabulon - .*" key alt+t n
}
# Kills a save of $1 (opened by that path) whose file is $2 half way, after the edit $3 that makes its
# first byte $4; true once one was caught there.
kill_save() {
  local opened="$1" file="$2" edit="${3:-insert_byte}" mark="${4:-$typed}" attempt
  for attempt in 1 2 3; do
    cp original.bin "$file"
    start "$opened"
    "$edit"
    keys "Tabulon - .*" key F2
    timeout 60 bash -c "while [ \"\$(od -An -tx1 -N1 \"\$0\" | tr -d ' ')\" != $mark ]; do :; done" "$file" ||
      fail "the save did not begin"
    stop
    if ls "$(dirname "$file")"/.tabulon-backup-* >/dev/null 2>&1; then return 0; fi
    echo "the save of $opened ended before the kill, again"
  done
  fail "no save was caught half way"
}
# Opens $1 after the kill: the program says what it did about the stopped save, and is closed.
reopen() {
  # The message comes before the window.
  launch "$1"
  window "Tabulon Load File" >/dev/null || fail "nothing said at the open of $1"
  stop
}

names=("data/data.bin" $'data/new\nline.bin')
for name in "${names[@]}"; do
  rm -rf data link && mkdir data
  ln -s data link
  head -c 1 original.bin >"$name" && ln "$name" data/other.bin
  # Reopened by the name itself (one with a newline, too), by its other hard link, and through a
  # symbolic link to its folder: the old bytes are back each time.
  for opened in "$name" data/other.bin "link/${name#data/}"; do
    kill_save "$name" "$name"
    reopen "$opened"
    cmp -s "$name" original.bin || fail "opened as $opened, the old bytes are not back"
    ls data/.tabulon-backup-* >/dev/null 2>&1 && fail "opened as $opened, the copy stays"
    echo "killed save, opened as $(printf %q "$opened"): ok"
  done
done

# Then another program writes a 50-byte report into the file: it stays, and the old contents are kept
# beside it.
rm -rf data && mkdir data && head -c 1 original.bin >data/data.bin && ln data/data.bin data/other.bin
kill_save data/data.bin data/data.bin
printf 'Report of another program, fifty bytes long......\n' >data/data.bin
cp data/data.bin report.txt
reopen data/data.bin
cmp -s data/data.bin report.txt || fail "the report was written over"
cmp -s data/data.bin.tabulon-previous original.bin || fail "the previous contents are not kept beside it"
echo "killed save, then another program's write: ok"

# Bytes only written over (the size unchanged) go alone, in place, after their old bytes are copied
# aside: every byte inverted, then killed as the first new byte is in the file; the next open puts the
# old bytes back.
rm -rf data && mkdir data
kill_save data/data.bin data/data.bin invert_all "$inverted"
reopen data/data.bin
cmp -s data/data.bin original.bin || fail "after a killed save of bytes written over, the old bytes are not back"
[ "$(ls -A data)" = data.bin ] || fail "the killed save of bytes written over left $(ls -A data | tr '\n' ' ')"
echo "killed save of bytes written over: ok"

# 3. Print to File onto a named pipe that nobody reads: said at once, the window goes on.
rm -f config/Tabulon.ini
mkfifo pipe
start f4k.bin
keys "Tabulon - f4k.bin" key alt+f f
keys "Tabulon Print" key Return
keys "Tabulon Print Save File" type "$work/pipe"
keys "Tabulon Print Save File" key Return
# The file dialog's own question: replace it?
sleep 1
xdotool key alt+y
window "Tabulon Print to File" >/dev/null || fail "Print to File onto a pipe without a reader said nothing"
stop
echo "pipe without a reader: ok"
# 4. An edited 2 GiB file: Save shows its box with the bytes so far; Escape (the box's Cancel) half way
# leaves the old file whole and nothing hidden beside it, and the edits open.
mkdir -p big config
printf '[Settings]\r\nInsert Mode=1\r\n' >config/Tabulon.ini
head -c $((2 << 30)) /dev/urandom >big/big.bin
cp big/big.bin big.orig
cancelled=""
for attempt in 1 2 3; do
  start big/big.bin
  keys "Tabulon - .*" key Insert
  keys "Tabulon - .*" key F2
  if box="$(timeout 30 xdotool search --sync --all --pid "$pid" --name '^Tabulon Save File$' | head -n 1)"; then
    xdotool windowfocus --sync "$box" key Escape || true
    # The box goes once the save has stopped and put everything back.
    timeout 60 bash -c "while xdotool search --all --pid $pid --name '^Tabulon Save File\$' >/dev/null 2>&1; do sleep 0.1; done"
    if cmp -s big/big.bin big.orig; then
      cancelled=yes
      ended && fail "the cancelled save ended the program"
      # The edit is still there: closing asks about it.
      keys "Tabulon - .*" key alt+x
      window "Tabulon Close" >/dev/null || fail "the edit was lost with the cancelled save"
      stop
      break
    fi
    echo "the save of big.bin ended before its Cancel, again"
  fi
  stop
  cp big.orig big/big.bin
done
[ -n "$cancelled" ] || fail "no save of big.bin was cancelled half way"
cmp -s big/big.bin big.orig || fail "the cancelled save changed the file"
[ "$(ls -A big)" = big.bin ] || fail "the cancelled save left $(ls -A big | tr '\n' ' ')"
rm -rf big big.orig
echo "cancelled save of 2 GiB: ok"

# 5. A 64 GiB sparse file opens at once; a byte typed over and F2 write that byte's page alone, in
# place: the file takes no more room than before but that page, and cmp -l finds no other change.
rm -f config/Tabulon.ini
truncate -s 64G sparse.bin
truncate -s 64G expected.bin
printf '\xab' | dd of=expected.bin bs=1 conv=notrunc status=none
start sparse.bin
keys "Tabulon - .*" type ab
keys "Tabulon - .*" key F2
timeout 30 bash -c 'while [ "$(od -An -tx1 -N1 sparse.bin | tr -d " ")" != ab ]; do sleep 0.1; done' ||
  fail "the byte typed into the 64 GiB file was not saved"
# Saved: closing asks nothing.
keys "Tabulon - .*" key alt+x
timeout 30 bash -c "while kill -0 $pid 2>/dev/null; do sleep 0.1; done" || fail "the saved 64 GiB file still had changes"
pid=""
[ "$(ls -A | grep -c tabulon)" = 0 ] || fail "the save of the 64 GiB file left $(ls -A | grep tabulon)"
[ "$(du -k sparse.bin | cut -f1)" -le 64 ] || fail "the save of one byte took $(du -k sparse.bin | cut -f1) KiB"
differences="$(cmp -l sparse.bin expected.bin | head -n 5 || true)"
[ -z "$differences" ] || fail "the 64 GiB file differs elsewhere: $differences"
rm -f sparse.bin expected.bin
echo "one byte saved into 64 GiB: ok"
echo "saving: all checks passed"
