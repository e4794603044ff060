#!/usr/bin/env bash
# Copy and paste on the canvas end to end, through the real X clipboard: in
# edit mode the first slider is clicked, copied, pasted and the panel saved;
# the file then holds a third slider with a name of its own, half a slider
# down and right. A right press on the empty canvas shows a menu that Escape
# closes without changing anything.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v python3 >/dev/null || fail "python3 is missing"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders03 1

open_window '^TreskX - Sliders$' "$panel"

# Click the first slider (40 40 200 30), copy and paste it until the title
# shows the change: an empty copy pastes nothing, so a press lost while the
# window was still being laid out is simply tried again. A paste that is only
# slow must not be repeated: each try waits long enough for a loaded machine.
pasted=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    at 50 55
    xdotool click 1
    xdotool key --clearmodifiers ctrl+c
    xdotool key --clearmodifiers ctrl+v
    if wait_for 20 title_is "TreskX - Sliders*"; then pasted=1; break; fi
done
import -window root "$shots/canvas-clipboard-pasted.png"
[ "$pasted" = 1 ] || fail "the title did not become 'TreskX - Sliders*' ($(xdotool getwindowname "$id"))"

saved=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    xdotool key --clearmodifiers ctrl+s
    if wait_for 5 title_is "TreskX - Sliders"; then saved=1; break; fi
done
[ "$saved" = 1 ] || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$id"))"

python3 - "$panel" <<'PY' || fail "the saved panel is not as expected: $(cat "$panel")"
import sys, xml.etree.ElementTree as ET
mods = ET.parse(sys.argv[1]).getroot().findall("modulator")
names = [m.get("name") for m in mods]
assert len(mods) == 3, names
assert len(set(names)) == 3, names
new = [m for m in mods if m.get("name") not in ("Volume", "Pan")][0]
rect = new.find("component").get("componentRectangle")
assert rect == "140 55 200 30", rect
PY

# A right press on the empty canvas shows a menu (a new window of the
# program); Escape closes it and nothing changes.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(windows)
more_windows() { [ "$(windows)" -gt "$before" ]; }
shown=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    at 380 185
    xdotool click 3
    if wait_for 5 more_windows; then shown=1; break; fi
done
import -window root "$shots/canvas-clipboard-menu.png"
[ "$shown" = 1 ] || fail "a right press on the canvas showed no menu"

back_to_before() { [ "$(windows)" -le "$before" ]; }
for attempt in 1 2 3; do
    xdotool key Escape
    wait_for 5 back_to_before && break
done
back_to_before || fail "Escape did not close the menu"
title_is "TreskX - Sliders" || fail "the menu changed the panel ($(xdotool getwindowname "$id"))"
[ "$(python3 -c 'import sys, xml.etree.ElementTree as ET; print(len(ET.parse(sys.argv[1]).getroot().findall("modulator")))' "$panel")" = 3 ] \
    || fail "the panel file changed"

quit_on_sigint "$pid"
echo "PASS"
