#!/usr/bin/env bash
# A played panel whose custom component's scripts meet the real mouse and
# keys: a click hands the script a mouse event, and the script shows a menu
# of its own (an item clicked gives the script its id) and opens a window of
# its own; Return on the focused component hands the script the key press.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

log="$TMPDIR/script.txt"
note="function note(text)&#10;\
  local f = io.open('$log', 'a') f:write(text, '\n') f:close()&#10;\
end&#10;"
onDown="function onDown(c, e)&#10;\
  note('down ' .. e.x .. ' ' .. e.y .. ' ' .. tostring(e.mods:isLeftButtonDown()))&#10;\
  local m = PopupMenu()&#10;\
  m:addItem(7, 'Seven', true, false)&#10;\
  m:addItem(8, 'Eight', true, false)&#10;\
  note('menu ' .. m:show(0, 120, 1, 30))&#10;\
  w = Component('Script window')&#10;\
  w:setSize(220, 90)&#10;\
  w:addToDesktop(ComponentPeer.windowHasTitleBar + ComponentPeer.windowAppearsOnTaskbar)&#10;\
  w:setVisible(true)&#10;\
  note('window ' .. tostring(w:isOnDesktop()))&#10;\
end&#10;"
onKey="function onKey(c, key, from)&#10;\
  note('key ' .. tostring(key:getKeyCode() == KeyPress.returnKey) .. ' ' .. class_info(from).name)&#10;\
end&#10;"

panel="$TMPDIR/Scripted.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Scripted" panelUID="e2eScripted1" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"
                 uiPanelSnapActive="0"/>
  <modulator name="Pad">
    <component uiType="uiCustomComponent" componentRectangle="40 40 160 100" componentLabelVisible="0"
               uiCustomMouseDownCallback="onDown" uiCustomKeyDownCallback="onKey"
               uiCustomWantsKeyboardFocus="1" uiCustomMouseDownGrabsFocus="1"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="note" uuid="1c5b6a7d8e9f4a1b2c3d4e5f6a7b8c91" luaMethodCode="$note"/>
      <luaMethod luaMethodName="onDown" uuid="1c5b6a7d8e9f4a1b2c3d4e5f6a7b8c92" luaMethodCode="$onDown"/>
      <luaMethod luaMethodName="onKey" uuid="1c5b6a7d8e9f4a1b2c3d4e5f6a7b8c93" luaMethodCode="$onKey"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

open_window '^TreskX - Scripted$' "$panel"

focus "$id" || fail "the main window does not take the focus"
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
before=$(visible_windows)
menu_shown() { [ "$(visible_windows)" -gt "$before" ]; }
clicked() { grep -q '^down' "$log"; }
# A click lost while the window was still being laid out is tried again.
for attempt in 1 2 3; do
    at 70 60
    xdotool click 1
    wait_for 5 clicked && break
done
clicked || { import -window root "$shots/script-click-failed.png"; cat "$work/out.txt"; fail "the click did not reach the script"; }
# (30, 20) inside the component, give or take the window's border.
grep -Eq '^down (2[89]|3[01]) (19|2[01]) true$' "$log" || fail "the mouse event the script got: $(cat "$log")"
wait_for 5 menu_shown || { import -window root "$shots/script-menu-failed.png"; fail "the script showed no menu ($(cat "$log"))"; }
import -window root "$shots/script-menu.png"

# The second item, "Eight", under the mouse (the menu opens at the mouse,
# its items 30 pixels high), then Return.
at 110 $(( 60 + 45 ))
xdotool key Return
find_window '^Script window$' 10 > "$work/window.txt" || fail "the script opened no window ($(cat "$log"))"
import -window root "$shots/script-window.png"
# The menu follows the mouse on a timer of its own: "Eight" is highlighted
# by now, or "Seven" still is.
grep -Eq '^menu [78]$' "$log" || fail "the menu gave the script: $(cat "$log")"
grep -q '^window true$' "$log" || fail "the window is not on the desktop: $(cat "$log")"

# Return on the component, which took the focus with the click.
focus "$id" || fail "the main window does not take the focus back"
keys() { grep -c '^key true TreskCustomComponent$' "$log"; }
before=$(keys)
xdotool key Return
wait_for 5 bash -c "[ \$(grep -c '^key true TreskCustomComponent$' '$log') -gt $before ]" \
    || fail "the key the script got: $(cat "$log")"
grep -q 'Callback error' "$work/out.txt" && fail "a script failed: $(cat "$work/out.txt")"

quit_on_sigint "$pid"
echo "PASS"
