#!/usr/bin/env bash
# The program opens a window titled "TreskX" and exits cleanly when it is closed.
exe="$1"; closer="$2"
source "$(dirname "$0")/common.sh"

"$closer" --hold > "$work/hold.txt" &
pids+=("$!")
wait_for 10 grep -q ready "$work/hold.txt" || fail "cannot reach the display"
"$exe" > "$work/out.txt" 2>&1 &
pid=$!; pids+=("$pid")

wait_for 30 window_exists '^TreskX$' || fail "no window titled TreskX"

id="$(xdotool search --name '^TreskX$' | head -n 1)"
"$closer" "$id" || fail "could not ask the window to close"

wait_for 30 bash -c "! kill -0 $pid" || fail "the program did not exit after its window was closed"
wait "$pid"; code=$?
[ "$code" = "0" ] || fail "exit code $code"
echo "PASS"
