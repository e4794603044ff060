#!/usr/bin/env bash
# Quitting while a script's threads run: a progress window whose function
# loops until asked to exit, ended by SIGINT, SIGTERM and the window's close
# button, and a plain thread that does the same, ended by File › Quit and by
# closing its panel. Each ends in bounded time; a quit keeps the open panel as
# a normal quit does. Its screenshot goes to e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

running="$TMPDIR/running"
export TRESK_THREAD_RUNNING="$running"

# write_panel <file> <name> <load method's Lua code>: a panel whose load
# method runs the code; mark() in it writes the running mark.
write_panel() {
    local code
    code="function mark () local f = io.open (os.getenv ('TRESK_THREAD_RUNNING'), 'w') f:write ('running') f:close () end
function loaded ()
$3
end
"
    code="$(xml_attribute "$code")"
    cat > "$1" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="$2" panelUID="e2e$2" panelMidiSnapshotAfterLoad="0" luaPanelLoaded="loaded">
  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="loaded" uuid="00000000000000000000000000000001" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL
}

# A timer starts the progress window once the panel has loaded; the window
# has no cancel time-out, so nothing but the quit ends its function.
progress="$TMPDIR/Progress.panel"
write_panel "$progress" Progress "  timer:setCallback (1, function ()
    timer:stopTimer (1)
    w = ThreadWithProgressWindow ('Working', true, true, -1, 'Stop')
    w:setThreadFunction (function () mark () while not w:threadShoudExit () do w:wait (10) end end)
    w:runThread (5)
  end)
  timer:startTimer (1, 50)"

worker="$TMPDIR/Worker.panel"
write_panel "$worker" Worker "  t = Thread ('busy')
  t:setThreadFunction (function () mark () while not t:threadShoudExit () do t:wait (10) end end)
  t:startThread ()"

settings_file() { echo "$XDG_CONFIG_HOME/TreskX/TreskX.settings"; }
is_running() { [ -s "$running" ]; }
progress_shown() { xdotool search --onlyvisible --name '^Working$' | grep -q .; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

# start <panel file> <name>: a fresh session whose script thread runs (the
# progress window takes the focus from the main window).
start() {
    export XDG_CONFIG_HOME="$work/config-$2-$RANDOM"
    mkdir -p "$XDG_CONFIG_HOME"
    rm -f "$running"
    "$exe" "$1" > "$work/out.txt" 2>&1 &
    pid=$!; pids+=("$pid")
    id="$(find_window "^TreskX - $2\$")"
    [ -n "$id" ] || fail "$2: no window ($(tail -n 20 "$work/out.txt"))"
    wait_for 60 is_running || fail "$2: the script thread did not start ($(tail -n 20 "$work/out.txt"))"
}

# ends_cleanly <how>: the program ends within the time with exit code 0.
ends_cleanly() {
    wait_for 30 ended || fail "the program did not end after $1 ($(tail -n 20 "$work/out.txt"))"
    wait "$pid"; local code=$?
    [ "$code" = "0" ] || fail "exit code $code after $1 ($(tail -n 20 "$work/out.txt"))"
}

# kept <name>: the saved state holds the panel, as after a normal quit.
kept() {
    "$reader" "$(settings_file)" TRESK_FILTER_STATE > "$work/kept.txt" || fail "$1: no saved state"
    grep -q "$1" "$work/kept.txt" || fail "$1: the saved state does not hold the panel"
}

# File menu items, counted up from its end: Quit, Save TRESK state, Close.
file_menu() {
    local attempt
    for attempt in 1 2 3; do
        focus "$id" || return 1
        eval "$(xdotool getwindowgeometry --shell "$id")"
        open_popup $(( X + 24 )) $(( Y + 12 )) && break
    done
    popup_shows || return 1
    xdotool key "$@" Return
}

# 1. SIGINT, and SIGTERM which quits the same way, while the progress window
# runs.
for signal in INT TERM; do
    start "$progress" Progress
    wait_for 60 progress_shown || fail "SIG$signal: no progress window"
    kill -"$signal" "$pid"
    ends_cleanly "SIG$signal"
    kept Progress
done

# 2. The main window's close button while the progress window runs.
start "$progress" Progress
wait_for 60 progress_shown || fail "close button: no progress window"
"$closer" "$id"
ends_cleanly "the close button"
kept Progress

# 3. File › Quit while a plain thread runs.
start "$worker" Worker
file_menu Up || fail "File › Quit: the File menu does not open"
ends_cleanly "File › Quit"
kept Worker

# 4. File › Close while a plain thread runs: the panel goes, the program stays.
start "$worker" Worker
file_menu Up Up Up || fail "File › Close: the File menu does not open"
wait_for 30 title_is "TreskX" || fail "File › Close left the panel open ($(xdotool getwindowname "$id"))"
kill -0 "$pid" 2>/dev/null || fail "the program ended when its panel closed"
import -window root "$shots/threads-panel-closed.png"
quit_on_sigint "$pid"

echo "PASS"
