#!/usr/bin/env bash
# The program opens a window titled "TreskX" and exits cleanly when it is closed.
source "$(dirname "$0")/common.sh"
gui_check exe closer -- "$@"

open_window '^TreskX$'
"$closer" "$id" || fail "could not ask the window to close"

wait_for 30 bash -c "! kill -0 $pid" || fail "the program did not exit after its window was closed"
wait "$pid"; code=$?
[ "$code" = "0" ] || fail "exit code $code"
echo "PASS"
