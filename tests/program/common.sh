# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts here right after their `set -euo pipefail`, with the program's path as its
# argument. It sets $tabulon, the program's full path; $work, a fresh folder that becomes the current
# folder, HOME and the home of XDG_CONFIG_HOME, removed at the exit (after the script's own at_exit, where
# it defines one); fail, which says what failed and ends the script; and headless, the program run with
# no display at all.
tabulon="$(realpath "$1")"
work="$(mktemp -d)"
trap 'if declare -F at_exit >/dev/null; then at_exit || true; fi; rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
headless() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tabulon" "$@"; }
