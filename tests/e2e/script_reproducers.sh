#!/usr/bin/env bash
# Panels whose scripts misuse what they are given (kept components whose
# widgets go, looks that hand over what is not theirs, sizes, numbers and
# texts no framework member can take) and one whose file holds a huge editor
# split: each opens in the real program, shows its window, runs its load
# method to the end and stays alive with bounded memory, then quits (one
# while a bubble that hid itself still fades out).
exe="$(readlink -f "$1")"; closer="$2"; shots="$3"; panels="$4"
source "$(dirname "$0")/common.sh"

prepare_gui_check "$closer" "$shots"

limit_mb=2048

done_mark="$TMPDIR/done"
export TRESK_REPRO_DONE="$done_mark"
marked() { [ -s "$done_mark" ]; }

# A panel's window shows once its load method has run, and one of them walks
# the file system from its root to the bound of 100,000 entries: in the
# sanitizer build on a loaded two-core machine that takes more than 30 s.
window_wait=180
# That walk is one script run, which may take longer than the run limit
# (60 s) there: the limit is raised for these panels.
export TRESK_TEST_SCRIPT_LIMIT_MS=600000

count=0
for panel in "$panels"/*.panel; do
    name="$(sed -n 's/.*<panel name="\([^"]*\)".*/\1/p' "$panel" | head -n 1)"
    [ -n "$name" ] || fail "no panel name in $panel"
    rm -f "$done_mark"

    # Settings of its own: no panel of the run before comes back.
    export XDG_CONFIG_HOME="$work/config-$count"
    mkdir -p "$XDG_CONFIG_HOME"

    open_window "^TreskX - $name\$" "$panel"

    # A panel with a load method says when it has run to its end.
    if grep -q 'luaPanelLoaded=' "$panel"; then
        wait_for 60 marked || fail "$name: the load method did not run to its end ($(tail -n 20 "$work/out.txt"))"
    fi

    # A few rounds of painting and layout later the program still lives.
    for i in 1 2 3; do
        xdotool windowactivate --sync "$id" 2>/dev/null
        import -window root "$shots/reproducer-$(basename "$panel" .panel).png"
    done

    lives_within "$name" VmRSS "$limit_mb"
    count=$(( count + 1 ))
done

[ "$count" -gt 10 ] || fail "only $count panels found in $panels"
echo "PASS"
