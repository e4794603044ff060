#!/usr/bin/env bash
# Scripts that never end, in the real program: "while true do end" typed into
# Panel › LUA Console and a timer's function that loops for ever, each ended
# by SIGTERM; a script that loops while the quit keeps the state, ended by a
# second signal that follows SIGHUP; and the console's loop stopped by the
# run limit, after which the window's close button pressed during the freeze
# quits. Each quit ends in bounded time with exit code 0 and keeps the panel,
# which comes back at the next start. So do the loops that Lua runs where its
# hooks are off (a message handler, a finalizer, a script thread's handler)
# and a match that backtracks for ages, and a timer whose loop comes due
# before the quit begins;
# a script held in a C call (os.execute) is ended by the last resort with its
# own exit code and a word on the standard error, and a quit that cannot keep
# the state exits with a code of its own too. Screenshots go to e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

marks="$TMPDIR/marks"
export TRESK_RUNAWAY_MARK="$marks"

# The panel "Runaway": mark() appends a line to the marks; TRESK_RUNAWAY
# chooses what a timer's function runs once the panel has loaded: "timer" a
# loop, "handler" a loop in the message handler of a loop, "finalizer" a loop
# in a finalizer, "thread" a script thread whose handler loops, "match" a
# match that backtracks for ages, "execute" a C call that waits, "worker" a
# script thread in such a call, "twice" a loop during which a second timer's
# loop comes due; the method that fills the saved state loops once the
# marks' file ending in ".armed" exists.
panel="$TMPDIR/Runaway.panel"

# method <name> <Lua code> <number>: a method element with the code, its
# uuid made of the number.
method() {
    local code
    code="$(xml_attribute "$2")"
    echo "<luaMethod luaMethodName=\"$1\" uuid=\"$(printf '%032x' $3)\" luaMethodCode=\"$code\"/>"
}

cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Runaway" panelUID="e2eRunaway" panelMidiSnapshotAfterLoad="0" luaPanelLoaded="loaded"
       luaPanelSaveState="saving">
  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <luaManager>
    <luaManagerMethods>
      $(method loaded "function mark (what) local f = io.open (os.getenv ('TRESK_RUNAWAY_MARK'), 'a') f:write (what .. '\n') f:close () end
local function spin () while true do end end
local runs = {
  timer = spin,
  handler = function () xpcall (spin, spin) end,
  finalizer = function () local p = newproxy (true) getmetatable (p).__gc = spin p = nil collectgarbage () end,
  thread = function () spinner = Thread ('spinner') spinner:setThreadFunction (function () xpcall (spin, spin) end) spinner:startThread () end,
  execute = function () os.execute ('sleep 59.7') end,
  match = function () string.find (('a'):rep (40), ('a*'):rep (40) .. 'b') end,
  twice = function () timer:setCallback (2, function () timer:stopTimer (2) spin () end) timer:startTimer (2, 10) spin () end,
  worker = function () worker = Thread ('worker') worker:setThreadFunction (function () mark ('waiting') os.execute ('sleep 59.7') end) worker:startThread () end,
}
function loaded ()
  local run = runs[os.getenv ('TRESK_RUNAWAY')]
  if run then
    timer:setCallback (1, function () timer:stopTimer (1) mark ('looping') run () end)
    timer:startTimer (1, 50)
  end
end" 1)
      $(method saving "function saving (data)
  local armed = io.open (os.getenv ('TRESK_RUNAWAY_MARK') .. '.armed')
  if armed then armed:close () mark ('saving') while true do end end
end" 2)
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

settings_file() { echo "$XDG_CONFIG_HOME/TreskX/TreskX.settings"; }
marked() { grep -qx "$1" "$marks" 2>/dev/null; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

# start <what loops> [panel file]: a fresh session (or, without a panel
# file, the session of the last run) with the panel's window.
start() {
    export TRESK_RUNAWAY="$1"
    if [ $# -ge 2 ]; then
        export XDG_CONFIG_HOME="$work/config-$RANDOM"
        mkdir -p "$XDG_CONFIG_HOME"
    fi
    rm -f "$marks"
    open_window '^TreskX - Runaway$' "${@:2}"
}

# ends_with <code> <how>: the program ends within the time with that exit code.
ends_with() {
    wait_for 30 ended || fail "the program did not end after $2 ($(program_report))"
    wait "$pid"; local code=$?
    [ "$code" = "$1" ] || fail "exit code $code after $2
$(program_report)"
}
ends_cleanly() { ends_with 0 "$1"; }

# kept: the saved state holds the panel, as after a normal quit.
kept() {
    "$reader" "$(settings_file)" TRESK_FILTER_STATE > "$work/kept.txt" || fail "$1: no saved state"
    grep -q 'e2eRunaway' "$work/kept.txt" || fail "$1: the saved state does not hold the panel"
}

# console_runs <code>: Panel › LUA Console ("LUA Console" is the seventh
# item of "Panel"), the code typed into its input and run with Return.
console_runs() {
    menu_by_keys "$id" 3 7 || fail "the keys did not walk the menu bar to 'Panel'"
    local console
    console="$(find_window '^Runaway/LUA Console$' 20)" || fail "no console window"
    eval "$(xdotool getwindowgeometry --shell "$console")"
    xdotool mousemove --sync $(( X + WIDTH / 2 )) $(( Y + HEIGHT - 80 )) click 1
    xdotool type --delay 20 -- "$1"
    xdotool key Return
}

# 1. The console's endless loop, ended by SIGTERM; the panel comes back.
start none "$panel"
console_runs "mark ('console') while true do end"
wait_for 60 marked console || fail "the console did not run the loop ($(program_report))"
import -window root "$shots/runaway-console.png"
kill -TERM "$pid"
ends_cleanly "SIGTERM during the console's loop"
kept "the console's loop"
grep -q 'the script was stopped: the program quits' "$work/out.txt" || fail "no word of the stopped script"

start none
kill -0 "$pid" 2>/dev/null || fail "the program did not start again with the kept panel"
quit_on_sigint "$pid"

# 2. A timer's function that loops for ever, ended by SIGTERM.
start timer "$panel"
wait_for 60 marked looping || fail "the timer's function did not run ($(program_report))"
kill -TERM "$pid"
ends_cleanly "SIGTERM during the timer's loop"
kept "the timer's loop"

# 3. SIGHUP, then a second signal while the quit keeps the state and a
# script loops there: the second signal ends that script, and the state is
# kept all the same.
start none "$panel"
touch "$marks.armed"
kill -HUP "$pid"
wait_for 60 marked saving || fail "the quit did not keep the state ($(program_report))"
rm -f "$marks.armed"
sleep "0.0$(( RANDOM % 10 ))"
kill -TERM "$pid"
ends_cleanly "SIGHUP and SIGTERM"
kept "the second signal"

# 4. The run limit (short here) stops the console's loop, and the close
# button pressed during the freeze then quits.
export TRESK_TEST_SCRIPT_LIMIT_MS=3000
start none "$panel"
console_runs "mark ('limited') while true do end"
wait_for 60 marked limited || fail "the console did not run the loop ($(program_report))"
"$closer" "$id"
ends_cleanly "the close button during the loop"
kept "the close button"
grep -q 'the script was stopped: it ran without a break for more than 3 s' "$work/out.txt" \
    || fail "no word of the limit ($(program_report))"
unset TRESK_TEST_SCRIPT_LIMIT_MS

# 5. Loops where Lua's hooks are off, and a match in C, each ended by SIGTERM
# as any loop; and a timer's loop that comes due while the first one is
# stopped, before the quit begins, which is stopped as it begins.
for what in handler finalizer thread match twice; do
    start "$what" "$panel"
    wait_for 60 marked looping || fail "$what: the timer's function did not run ($(program_report))"
    kill -TERM "$pid"
    ends_cleanly "SIGTERM during the $what's loop"
    kept "the $what's loop"
done

# 6. A C call that no hook reaches: the last resort ends the program a few
# seconds after SIGTERM, with its exit code and a word of what was not kept;
# the state kept before (the first run's) comes back.
start none "$panel"
quit_on_sigint "$pid"
start execute
wait_for 60 marked looping || fail "execute: the timer's function did not run ($(program_report))"
kill -TERM "$pid"
ends_with 3 "SIGTERM during os.execute"
pkill -f 'sleep 59.7'
grep -q 'TreskX: the quit did not begin within 5 s of the signal' "$work/out.txt" \
    || fail "no word of the last resort ($(program_report))"
grep -q 'the state kept before this run comes back at the next start; what changed since its start at [0-9:]* is not kept' \
    "$work/out.txt" || fail "no word of what was kept ($(program_report))"
kept "the last resort"

# 7. File › Quit while a script thread waits in a C call, holding the
# panel's scripts up: the quit cannot end, and the last resort ends it (its
# bound is short here).
export TRESK_TEST_QUIT_LIMIT_MS=3000
start worker "$panel"
wait_for 60 marked waiting || fail "worker: the thread did not run ($(program_report))"
eval "$(xdotool getwindowgeometry --shell "$id")"
open_popup $(( X + 24 )) $(( Y + 12 )) || fail "worker: the File menu does not open"
xdotool key Up Return
ends_with 3 "File › Quit while a thread waits in os.execute"
pkill -f 'sleep 59.7'
grep -q 'TreskX: the quit did not end within 3 s of its start' "$work/out.txt" \
    || fail "no word of the quit that did not end ($(program_report))"
unset TRESK_TEST_QUIT_LIMIT_MS

# 8. A quit that cannot keep the state (a folder where the settings file
# goes) ends with its own code and says so.
start none "$panel"
rm -f "$(settings_file)"
mkdir -p "$(settings_file)"
kill -INT "$pid"
ends_with 2 "SIGINT without a place for the state"
grep -q 'TreskX: the state could not be kept in .*TreskX.settings' "$work/out.txt" \
    || fail "no word of the state not kept ($(program_report))"

echo "PASS"
