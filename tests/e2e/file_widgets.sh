#!/usr/bin/env bash
# A played panel with a file list box and a waveform, driven with the real
# mouse and keys: the list shows the files of its root folder and a click on
# one hands the file to the panel's script (which writes its path to a file);
# a right press on the waveform shows its menu, whose "Edit shape" opens the
# warning box.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

root="$TMPDIR/sounds"
mkdir -p "$root"
echo a > "$root/alpha.txt"
echo b > "$root/beta.txt"
echo c > "$root/gamma.txt"

clicked="$TMPDIR/clicked.txt"
code="function onFile(mod, file)&#10;\
  local f = io.open('$clicked', 'w')&#10;\
  f:write(class_info(mod).name, ' ', file:getFullPathName())&#10;\
  f:close()&#10;\
end&#10;"

panel="$TMPDIR/Files.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Files" panelUID="e2eFiles01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 480 220"
                 uiPanelSnapActive="0"/>
  <modulator name="Files">
    <component uiType="uiFileListBox" componentRectangle="20 20 200 160" componentLabelVisible="0"
               uiFileListCurrentRoot="$root" uiFileListFileClicked="onFile" uiFileListBoxOutline="2"
               uiFileListBoxOutlineColour="ff2060c0" uiFileListBoxBgColour="fff4f4f4"
               uiFileListTextColour="ff000000"/>
  </modulator>
  <modulator name="Wave">
    <component uiType="uiWaveform" componentRectangle="240 20 220 160" componentLabelVisible="0"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="onFile" uuid="0c5b6a7d8e9f4a1b2c3d4e5f6a7b8c90" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

open_window '^TreskX - Files$' "$panel"

# The rows of the list are 22 pixels high, inside its 2-pixel outline.

# The second row, "beta.txt" (the rows are in name order). A click lost while
# the window was still being laid out is simply tried again.
focus "$id" || fail "the main window does not take the focus"
got_click() { grep -q "^TreskModulator $root/beta.txt$" "$clicked"; }
for attempt in 1 2 3; do
    at 100 $(( 20 + 2 + 22 + 11 ))
    xdotool click 1
    wait_for 5 got_click && break
done
got_click || { import -window root "$shots/file-widgets-failed.png"; cat "$work/out.txt"; fail "the click did not reach the script ($(cat "$clicked" 2>/dev/null))"; }
import -window root "$shots/file-widgets.png"

# A right press on the waveform: its menu (a window of its own), then "Edit
# shape" by the keys.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
before=$(visible_windows)
menu_shown() { [ "$(visible_windows)" -gt "$before" ]; }
# A press lost on a loaded display is tried again, as the click above.
for attempt in 1 2 3; do
    at 350 100
    xdotool click 3
    wait_for 10 menu_shown && break
done
menu_shown || { import -window root "$shots/waveform-menu-failed.png"; fail "no menu showed"; }
import -window root "$shots/waveform-menu.png"
xdotool key Down Down Return
find_window '^WARNING$' 10 > "$work/box.txt" || fail "Edit shape showed no warning box"
import -window root "$shots/waveform-edit-shape.png"
xdotool key Return
wait_for 10 bash -c "! xdotool search --name '^WARNING$'" || fail "the warning box did not close"

quit_on_sigint "$pid"
echo "PASS"
