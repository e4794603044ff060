#!/usr/bin/env bash
# The script debugger end to end: a value change whose method calls pause()
# brings up the script editor on its debugger output, whose command buttons
# are drawn as working while the script waits; "over" typed there steps one
# line with the debugger still on and each stop writes its variables and
# stack once; "run" lets the method write its file and leaves no stop shown
# (no stack, no variables, no selected line); the program then quits cleanly.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v python3 >/dev/null || fail "python3 is missing"

after="$HOME/after-pause.txt"
exchange="$HOME/exchange.txt"
# Before it pauses, the method puts a watcher (the method "watch") between
# the debugger and the program's link: it notes every command the link
# answers and every block the debugger writes. The method pauses on its first
# line, so both stops show the code scrolled as it is; line 2 then notes
# whether the debugger still stepped it, line 3 writes the file.
watch="function watch ()&#10;"
watch+="    if type (treskDebugger) == &quot;table&quot; then return end&#10;"
watch+="    local link, log = treskDebugger, io.open (&quot;$exchange&quot;, &quot;a&quot;)&#10;"
watch+="    treskDebugger = {&#10;"
watch+="        write = function (self, text)&#10;"
watch+="            for _, mark in ipairs ({ &quot;::start dumpvar&quot;, &quot;::start trace&quot;, &quot;Paused at&quot; }) do&#10;"
watch+="                if string.find (text, mark, 1, true) then log:write (mark .. &quot;\\n&quot;) end&#10;"
watch+="            end&#10;"
watch+="            log:flush () link:write (text)&#10;"
watch+="        end,&#10;"
watch+="        read = function (self)&#10;"
watch+="            local command = link:read () log:write (&quot;read &quot; .. command .. &quot;\\n&quot;) log:flush () return command&#10;"
watch+="        end }&#10;"
watch+="end&#10;"
code="function onVolume (mod, value) watch () pause ()&#10;"
code+="    stepped = debug.gethook () ~= nil&#10;"
code+="    local f = io.open (&quot;$after&quot;, &quot;w&quot;) f:write (&quot;stepped=&quot; .. tostring (stepped)) f:close ()&#10;"
code+="end&#10;"

panel="$TMPDIR/Sliders.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="e2eDebugger01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127" luaModulatorValueChange="onVolume">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="watch" uuid="fedcba9876543210fedcba9876543210" luaMethodCode="$watch"/>
      <luaMethod luaMethodName="onVolume" uuid="0123456789abcdef0123456789abcdef" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

# pane <picture> <editor window>: finds the debugger pane's row of buttons in
# the picture of the script editor's window and prints, for each of the
# seven buttons, its darkest brightness (0 to 255), then where the row starts
# and, as two counts, the ink of the information area (the stack and the
# variables) and the brightness of the code editor's first lines. The row is the
# place where Continue and Clear hold ink, Stop (which does nothing) none, and
# nothing lies between the 32-pixel buttons 40 pixels apart.
pane() {
    eval "$(xdotool getwindowgeometry --shell "$2")"
    convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
at += 1
w, h = int(fields[1]), int(fields[2])
px = data[at:]
def bright(x, y):
    i = 3 * (y * w + x)
    return max(px[i], px[i + 1], px[i + 2])
dark = [[1 if bright(x, y) < 143 else 0 for x in range(w)] for y in range(h)]
s = [[0] * (w + 1) for _ in range(h + 1)]
for y in range(h):
    row, above, here = dark[y], s[y], s[y + 1]
    run = 0
    for x in range(w):
        run += row[x]
        here[x + 1] = above[x + 1] + run
def ink(x, y, cw, ch):
    return s[y + ch][x + cw] - s[y][x + cw] - s[y + ch][x] + s[y][x]
best = None
for y in range(h // 3, h - 32):
    for x in range(0, w - 272):
        first = ink(x, y, 32, 32)
        if first < 20 or (best is not None and first <= best[0]): continue
        if ink(x + 240, y, 32, 32) < 20 or ink(x + 200, y, 32, 32) != 0: continue
        if any(ink(x + 40 * i + 32, y, 8, 32) for i in range(6)): continue
        best = (first, x, y)
if best is None:
    print("none"); sys.exit(0)
_, x0, y0 = best
darkest = [min(bright(x, y) for y in range(y0, y0 + 32) for x in range(x0 + 40 * i, x0 + 40 * i + 32)) for i in range(7)]
info_x = x0 + (w - x0) * 62 // 100
print(" ".join(str(d) for d in darkest), x0, y0, ink(info_x, y0 + 34, w - 2 - info_x, min(120, h - y0 - 40)),
      sum(bright(x, y) for y in range(30, min(180, y0 - 20)) for x in range(x0, w - 2)))
'
}

open_window '^TreskX - Sliders$' "$panel"
main="$id"

# A click on the slider (its componentRectangle on the canvas, below the menu
# bar and the tab bar, 24 pixels each) changes its value.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $(( X + 40 + 150 )) $(( Y + 24 + 24 + 40 + 15 )) click 1

editor="$(find_window '^Sliders/LUA Editor$')" || fail "the pause brought up no 'Sliders/LUA Editor' ($(cat "$work/out.txt"))"
# On the screen's top left and large enough for the stack and the variables
# to show beside the output.
xdotool windowmove --sync "$editor" 0 0 2>/dev/null
xdotool windowsize --sync "$editor" 1200 900 2>/dev/null
placed() { xdotool getwindowgeometry "$editor" | grep -q 'Position: 0,0 ' && xdotool getwindowgeometry "$editor" | grep -q 'Geometry: 1200x900'; }
wait_for 20 placed || fail "the script editor is not at 0,0 in 1200 x 900: $(xdotool getwindowgeometry "$editor")"
focus "$editor" || fail "the script editor does not take the focus"
wait_for 20 bash -c "grep -c '^read trace' '$exchange' | grep -qx 1" || fail "the first stop read no stack ($(cat "$exchange" 2>/dev/null))"

# settled <picture> <name>: the pane found in a new picture of the screen,
# drawn the same as in the picture before (the window has painted); its
# figures go to the array of that name.
last=""
settled() {
    import -window root "$1"
    local now
    now="$(pane "$1" "$editor")"
    read -r -a "$2" <<< "$now"
    [ "$(wc -w <<< "$now")" = 11 ] && [ "$now" = "$last" ] && return 0
    last="$now"
    return 1
}

# The pane made taller: its bar to the code editor dragged up by 400 pixels.
paused=()
wait_for 30 settled "$work/pane.png" paused || fail "no debugger pane found: ${paused[*]}"
xdotool mousemove --sync $(( paused[7] + 300 )) $(( paused[8] - 4 )) mousedown 1
for dy in 20 100 200 300 400; do xdotool mousemove --sync $(( paused[7] + 300 )) $(( paused[8] - 4 - dy )); done
xdotool mouseup 1
start="${paused[8]}"
raised() { settled "$shots/debugger-paused.png" paused && [ "${paused[8]}" -le $(( start - 390 )) ]; }
last=""
wait_for 30 raised || fail "the pane was not made taller: ${paused[*]}"

# While the script waits, the buttons that work look as strong as Continue.
for i in 1 2 3 4 6; do
    [ "${paused[$i]}" -le $(( paused[0] + 13 )) ] || fail "button $i looks greyed while the script waits (${paused[*]})"
done

# The script waits from the moment its window shows, so "over" reaches it.
xdotool type --delay 60 over
xdotool key Return

# "run" may land between the two waits, where it is refused and does nothing;
# typed again it reaches the second wait. A "run" after the end is refused too.
for attempt in 1 2 3 4 5; do
    xdotool type --delay 60 run
    xdotool key Return
    wait_for 10 test -f "$after" && break
done
[ -f "$after" ] || fail "no $after after 'over' and 'run' ($(cat "$work/out.txt"))"
[ "$(cat "$after")" = "stepped=true" ] || fail "'over' did not step: the file says '$(cat "$after")'"

# Each stop read its variables and its stack once, then waited for the user.
reads="$(sed -n 's/^read //p' "$exchange" | tr '\n' ' ')"
[ "$reads" = "vars trace over vars trace run " ] || fail "the link answered: $reads"
[ "$(grep -c '^::start dumpvar' "$exchange")" = 2 ] || fail "the variables were written $(grep -c '^::start dumpvar' "$exchange") times for two stops"

# After run: the stack and the variables are gone (less ink beside the
# output), and so is the stop's selected line (a lighter code editor).
ran=()
last=""
wait_for 30 settled "$shots/debugger-run.png" ran || fail "no debugger pane found after run: ${ran[*]}"
[ "${ran[8]}" = "${paused[8]}" ] || fail "the pane moved (paused: ${paused[*]}; ran: ${ran[*]})"
[ "${ran[9]}" -lt $(( paused[9] - 100 )) ] || fail "the stack and the variables still show after run (paused: ${paused[*]}; ran: ${ran[*]})"
[ "${ran[10]}" -gt $(( paused[10] + 20000 )) ] || fail "the stop's line is still selected after run (paused: ${paused[*]}; ran: ${ran[*]})"

quit_on_sigint "$pid"
echo "PASS"
