#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --dump as a filter: a reader that goes away and Ctrl+C both stop it cleanly, by the signal's own
# death (status 141 and 130 in the shell), with nothing said and the output ending at a whole line.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"

# 32 MiB: a dump of 134 MiB, far more than a pipe holds. Each line of 16 bytes is 67 characters.
head -c 33554432 /dev/urandom >in.bin
full=$((33554432 / 16 * 67))

# The reader takes 100 bytes and goes; also when the shell that started the dump ignores SIGPIPE.
for ignored in no yes; do
  code=0
  if [ "$ignored" = yes ]; then
    (trap '' PIPE && headless --dump in.bin 2>err.txt | head -c 100 >/dev/null) || code=$?
  else
    headless --dump in.bin 2>err.txt | head -c 100 >/dev/null || code=$?
  fi
  [ "$code" -eq 141 ] || fail "a reader that went away (SIGPIPE ignored: $ignored): exit $code, not 141"
  [ ! -s err.txt ] || fail "a reader that went away (SIGPIPE ignored: $ignored): said $(cat err.txt)"
  echo "ok: a reader that went away, SIGPIPE ignored: $ignored"
done

# Ctrl+C while the dump waits for a slow reader: the piece under way is finished, then it stops.
set -m  # jobs of their own, which do not ignore SIGINT
mkfifo out.fifo
# The reader takes one line, which tells that the dump is writing, then holds the rest back a while.
{ dd bs=67 count=1 status=none && touch writing && sleep 1 && cat; } <out.fifo >out.txt &
reader=$!
# Not through the function: $! is then the program itself (env execs it).
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tabulon" --dump in.bin >out.fifo 2>err.txt &
dump=$!
for _ in $(seq 600); do [ -e writing ] && break; sleep 0.1; done
[ -e writing ] || fail "Ctrl+C: the dump wrote nothing"
kill -INT "$dump"
code=0
wait "$dump" || code=$?
wait "$reader"
[ "$code" -eq 130 ] || fail "Ctrl+C: exit $code, not 130"
[ ! -s err.txt ] || fail "Ctrl+C: said $(cat err.txt)"
size=$(stat -c %s out.txt)
[ "$size" -gt 0 ] && [ "$size" -lt "$full" ] || fail "Ctrl+C: wrote $size of $full characters"
[ $((size % 67)) -eq 0 ] && [ "$(tail -c 2 out.txt | od -An -c | tr -d ' ')" = '\r\n' ] ||
  fail "Ctrl+C: the output ends inside a line ($size characters)"
cmp -s out.txt <(headless --dump in.bin | head -c "$size") || fail "Ctrl+C: the lines written are not the dump's"
echo "ok: Ctrl+C"
echo "dump signals: all checks passed"
