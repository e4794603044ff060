#!/usr/bin/env bash
# A new panel's first widget is an unsaved change end to end: File › New Panel,
# a slider added from the canvas menu, and File › Close asks "Save panel (…)".
# Cancel keeps the panel open with its mark.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v convert >/dev/null || fail "convert is missing"

open_window '^TreskX$'

# A menu is a window of its own: it shows while the program has more visible
# windows than the main one.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l) -ge 1 ]" \
    || fail "the main window is not shown"
base=$(windows)
menu_shown() { [ "$(windows)" -gt "$base" ]; }
no_menu() { [ "$(windows)" -le "$base" ]; }

# click_at <x> <y> <button>: a click at that place of the main window.
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --sync $(( X + $1 )) $(( Y + $2 )) click "$3"
}

# open_menu <x> <y> <button>: a click that shows a menu, once none is shown;
# tried again only while no menu shows, so that no item is chosen twice.
open_menu() {
    local attempt
    for attempt in 1 2 3; do
        wait_for 5 no_menu || xdotool key Escape
        focus "$id" || return 1
        click_at "$@"
        wait_for 5 menu_shown && return 0
    done
    return 1
}

# File › New Panel, the menu bar's first item.
open_menu 24 12 1 || fail "the File menu does not open"
xdotool key Down Return
wait_for 10 title_is "TreskX - Tresk Panel" || fail "File › New Panel made no panel ($(xdotool getwindowname "$id"))"

# The canvas is drawn (light, where the empty window is grey) before it is
# pressed.
canvas_drawn() {
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root "$work/probe.png" || return 1
    convert "$work/probe.png" -crop "1x1+$(( X + 100 ))+$(( Y + 130 ))" -format '%[fx:r]' info: \
        | awk '{ exit !($1 > 0.85) }'
}
wait_for 20 canvas_drawn || fail "the new panel's canvas is not drawn"

# A right press on the empty canvas (below the menu bar and the tab bar, 24
# pixels each), then Add component › Sliders › its first type.
open_menu 100 130 3 || fail "a right press on the canvas shows no menu"
xdotool key Down Right Return
wait_for 10 title_is "TreskX - Tresk Panel*"; marked=$?
wait_for 5 no_menu
import -window root "$shots/new-panel-added.png"
[ "$marked" = 0 ] || fail "adding a widget did not mark the panel ($(xdotool getwindowname "$id"))"

# File › Close: seven steps down (New Panel, Open Panel, Save, Save As, Save
# versioned, Export, Close; the empty "Open recent" is skipped).
question='^Save panel \(Tresk Panel\)$'
open_menu 24 12 1 || fail "the File menu does not open"
xdotool key Down Down Down Down Down Down Down Return
wait_for 10 window_exists "$question"; asked=$?
import -window root "$shots/new-panel-close-question.png"
[ "$asked" = 0 ] || fail "File › Close asked nothing ($(xdotool getwindowname "$id"))"

# Cancel (Escape) keeps the panel and its mark. A box that has the window
# focus may not yet have given its own focus to a button: Escape is pressed
# again while the box still shows (once it is gone, nothing is pressed).
box="$(find_window "$question" 5)"
gone() { ! window_exists "$question"; }
for attempt in 1 2 3; do
    gone && break
    focus "$box" || fail "the question does not take the focus"
    xdotool key Escape
    wait_for 5 gone && break
done
gone || fail "Escape did not close the question"
title_is "TreskX - Tresk Panel*" || fail "Cancel did not keep the panel ($(xdotool getwindowname "$id"))"

quit_on_sigint "$pid"
echo "PASS"
