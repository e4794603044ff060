#!/usr/bin/env bash
# A menu whose item opens a modal window is not left drawn behind it, end to
# end: the script editor's "Add method" (the method tree's menu) shows the
# "Add new method" box, "Edit > Preferences" of the main menu bar the
# settings window, and "MIDI > Settings" the panel's MIDI settings (a tool
# window, not modal); where each menu lay, the window below shows again.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders08 1
open_window '^TreskX - Sliders$' "$panel"

# menu_gone <name>: the lower left of where the menu lay (the modal window
# shows elsewhere) is not the menu's white any more; with probe_row set, the
# left end of the menu's first row shows what lies just right of the menu.
pixel() { convert "$work/root.png" -crop "1x1+$1+$2" -format '%[hex:p{0,0}]' info:; }
probe() {
    import -window root "$work/root.png" 2>/dev/null || return 1
    if [ -n "${probe_row:-}" ]; then
        [ "$(pixel $(( mx + 6 )) $(( my + 6 )))" = "$(pixel $(( mx + mw + 10 )) $(( my + 6 )))" ]
    else
        [ "$(pixel $(( mx + 6 )) $(( my + mh - 6 )))" != "FFFFFF" ]
    fi
}
menu_gone() {
    if ! wait_for 10 probe; then
        cp "$work/root.png" "$shots/menus-then-modal-$1.png"
        fail "the $1 menu stays drawn behind the window its item opened"
    fi
    import -window root "$shots/menus-then-modal-$1.png"
}

# "MIDI > Settings", its first item, opens a tool window of the panel, which
# covers where the menu lay but for its first row, over the tab bar: there
# the tab bar shows again.
eval "$(xdotool getwindowgeometry --shell "$id")"
open_popup $(( X + 251 )) $(( Y + 12 )) || fail "a click on 'MIDI' showed no menu"
read -r mx my mw mh <<< "$(popup_geometry)"
choose_in_popup $(( mx + 40 )) $(( my + 13 )) || fail "the menu did not take the click on 'Settings'"
find_window '^Sliders/Unknown$' 20 > /dev/null || fail "'MIDI > Settings' showed no window 'Sliders/Unknown'"
probe_row=1
menu_gone midi
unset probe_row
settings="$(find_window '^Sliders/Unknown$' 5)"
"$closer" "$settings"
wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Sliders/Unknown\$' | grep -q ." || fail "the MIDI settings window did not close"
focus "$id" || fail "the main window does not take the focus"

# "Panel" > "LUA Editor": three menus right of "File", its sixth item.
menu_by_keys "$id" 3 6 || fail "the keys did not walk the menu bar to 'Panel'"
editor="$(find_window '^Sliders/LUA Editor$' 20)" || fail "'Panel' > 'LUA Editor' showed no window"
focus "$editor" || fail "the script editor does not take the focus"

# A right press on the tree's root "LUA" shows the group menu.
shown=0
for attempt in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    xdotool mousemove --sync $(( X + 30 )) $(( Y + 24 + 12 )) click 3
    if wait_for 10 popup_shows; then shown=1; break; fi
done
[ "$shown" = 1 ] || fail "a right press on the method tree showed no menu"
read -r mx my mw mh <<< "$(popup_geometry)"

# Its first item under the header is "Add method".
choose_in_popup $(( mx + 40 )) $(( my + 46 )) || fail "the menu did not take the click on 'Add method'"
box_shows() { xdotool search --onlyvisible --name '^Add new method$' | grep -q .; }
wait_for 20 box_shows || fail "'Add method' showed no box 'Add new method'"

menu_gone tree

xdotool key Escape
wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Add new method\$' | grep -q ." || fail "Escape left the box"

# "Edit" of the main window's menu bar; "Preferences" is its last item.
focus "$id" || fail "the main window does not take the focus"
eval "$(xdotool getwindowgeometry --shell "$id")"
open_popup $(( X + 70 )) $(( Y + 12 )) || fail "a click on 'Edit' showed no menu"
read -r mx my mw mh <<< "$(popup_geometry)"
choose_in_popup $(( mx + 40 )) $(( my + mh - 12 )) || fail "the menu did not take the click on 'Preferences'"
find_window '^TreskX/Settings$' 20 > /dev/null || fail "'Edit > Preferences' showed no window 'TreskX/Settings'"
menu_gone edit

quit_on_sigint "$pid"
echo "PASS"
