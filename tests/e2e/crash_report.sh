#!/usr/bin/env bash
# Crash-report mode shows its alert and writes the note; a crash relaunches
# the program exactly once, and the relaunched copy never relaunches again.
exe="$1"; closer="$2"
source "$(dirname "$0")/common.sh"
# This check is about the program's own crash handler.
unset TRESK_CRASH_RELAUNCHED

press_return_on_alert() {
    local id
    id="$(xdotool search --name '^Tresk has crashed$' | head -n 1)"
    [ -n "$id" ] || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key --window "$id" Return
    xdotool key Return
}

# Presses Return on the alert until the note is there: a slow start (a
# sanitized build) may not take the first key yet.
answer_until_note() {
    local attempt
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        press_return_on_alert
        wait_for 6 test -f "$1" && return 0
    done
    return 1
}

# 1. Started in crash-report mode by hand.
cp "$exe" "$work/tresk"
trace="$(printf 'frame one\nframe two' | base64 -w0)"   # not the framework's form: decodes to nothing useful
"$work/tresk" --crashReport="$work/tresk" > "$work/report.txt" 2>&1 &
pid=$!; pids+=("$pid")
wait_for 30 window_exists '^Tresk has crashed$' || fail "no crash alert"
answer_until_note "$work/tresk.crash" || fail "no crash note"
wait_for 30 bash -c "! kill -0 $pid" || fail "crash-report mode did not end by itself"
grep -q "Stack trace:" "$work/tresk.crash" || fail "note without trace heading"

# 2. A crash relaunches once; the relaunched copy crashes too and starts none.
if ! strings "$exe" | grep -q TRESK_TEST_CRASH; then
    echo "PASS (crash relaunch needs a build with test hooks)"
    exit 0
fi
rm -f "$work/tresk.crash"
export TRESK_TEST_CRASH=1 TRESK_TEST_LAUNCH_LOG="$work/launches.txt"
"$work/tresk" > "$work/crash.txt" 2>&1 &
pid=$!; pids+=("$pid")

wait_for 30 window_exists '^Tresk has crashed$' || fail "the crash did not relaunch into crash-report mode"
answer_until_note "$work/tresk.crash" || fail "the relaunched copy wrote no note"
# A copy starts its relaunch before it ends: once none runs, no further
# launch can come.
wait_for 30 bash -c "! pgrep -f -- '^$work/tresk'" || fail "a copy is still running"

launches="$(wc -l < "$work/launches.txt")"
[ "$launches" = "2" ] || { cat "$work/launches.txt"; fail "expected 2 launches, got $launches"; }
grep -q -- '--crashReport=' "$work/launches.txt" || fail "relaunch without --crashReport"
grep -q -- '--stackTrace=' "$work/launches.txt" || fail "relaunch without --stackTrace"
grep -q 'Stack trace:' "$work/tresk.crash" || fail "note without trace"
[ "$(sed -n '3p' "$work/tresk.crash" | tr -d '\r')" != "?" ] || fail "the trace did not arrive"
echo "PASS"
