#!/usr/bin/env bash
# The program knows its own file however it is started, end to end: an
# exported copy put in a folder on PATH and started by its name from another
# folder opens straight into its panel; the plain program started the same
# way registers the panel file types with a desktop entry that runs its real
# file (Tools › Register file extensions) and exports an instance by copying
# that file (File › Export › Export instance, the proposed name in the home
# folder taken).
source "$(dirname "$0")/common.sh"
gui_check exe closer exporter shots -- "$@"

panel="$work/Sliders.panel"
write_sliders_panel "$panel" e2eByName01 0
convert -size 8x8 xc:red "png:$work/knob.png" || fail "cannot make the PNG"

bin="$TMPDIR/bin"
mkdir -p "$bin" "$work/exporter" "$work/elsewhere"
HOME="$work/exporter" XDG_CONFIG_HOME="$work/exporter/.config" TMPDIR="$work/exporter" \
    "$exporter" export "$exe" "$panel" "$work/knob.png" "$bin/SlidersApp" > "$work/export.txt" 2>&1 \
    || fail "the export failed: $(cat "$work/export.txt")"

# From now on the programs are found through PATH, from a folder that holds
# neither of them.
real="$exe"
export PATH="$bin:$PATH"
cd "$work/elsewhere"

# 1. The exported copy, by name: its own panel, not the plain program.
exe=SlidersApp
open_window '^Sliders$'
import -window root "$shots/started-by-name-copy.png"
! xdotool search --name '^TreskX' >/dev/null 2>&1 || fail "the copy started as the plain program"
quit_on_sigint "$pid"

# 2. The plain program, by name (a second name of the same file, or a copy).
ln "$real" "$bin/treskx" 2>/dev/null || cp "$real" "$bin/treskx" || fail "cannot put the program on PATH"
exe=treskx
open_window '^TreskX - Sliders$' "$panel"

# A menu is a window of its own: it shows while the program has more visible
# windows than the main one.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
base=$(windows)
menu_shown() { [ "$(windows)" -gt "$base" ]; }
no_menu() { [ "$(windows)" -le "$base" ]; }

# open_file_menu: a click on the menu bar's first title, once no menu shows;
# tried again only while no menu shows, so that no item is chosen twice.
open_file_menu() {
    local attempt
    for attempt in 1 2 3; do
        wait_for 5 no_menu || xdotool key Escape
        focus "$id" || return 1
        eval "$(xdotool getwindowgeometry --shell "$id")"
        xdotool mousemove --sync $(( X + 24 )) $(( Y + 12 )) click 1
        wait_for 5 menu_shown && return 0
    done
    return 1
}

# Tools is the seventh title (File, Edit, View, Panel, MIDI, Programs,
# Tools): Right walks the bar from File. Its fifth item registers.
entry="$HOME/.local/share/applications/treskx.desktop"
# menu_window: the program's shown window that is not the main one.
menu_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$id" | tail -n 1; }
other_menu() { local now; now="$(menu_window)"; [ -n "$now" ] && [ "$now" != "$1" ]; }
# Each Right puts the next title's menu in place of the shown one; a walk
# that loses its way (a key that came before the menu took it) starts again.
walk_to_tools() {
    local step shown
    open_file_menu || return 1
    for step in 1 2 3 4 5 6; do
        shown="$(menu_window)"
        xdotool key Right
        wait_for 5 other_menu "$shown" || return 1
    done
}
for attempt in 1 2 3; do
    walk_to_tools && break
    xdotool key Escape Escape
done
[ "$(windows)" -gt "$base" ] || fail "the Tools menu does not open"
xdotool key Down Down Down Down Down Return
wait_for 20 test -s "$entry" || { import -window root "$shots/started-by-name-failed.png"; fail "no desktop entry was written"; }
grep -qx "Exec=\"$bin/treskx\" %f" "$entry" || fail "the desktop entry runs $(grep '^Exec=' "$entry")"

# File › Export (the seventh item: "Open recent" holds the panel named on
# the command line) › Export instance (the sixth of its items); the chooser
# proposes the panel's name in the user's home, and Return takes it.
submenu_shown() { [ "$(windows)" -gt $(( base + 1 )) ]; }
for attempt in 1 2 3; do
    open_file_menu || fail "the File menu does not open"
    xdotool key Down Down Down Down Down Down Down Right
    wait_for 5 submenu_shown && break
    xdotool key Escape Escape
done
submenu_shown || fail "the Export menu does not open"
xdotool key Down Down Down Down Down Return
chooser="$(find_window '^Write new instance here$' 20)" || { import -window root "$shots/started-by-name-failed.png"; fail "Export instance showed no chooser"; }
import -window root "$shots/started-by-name-chooser.png"
# Return takes the proposed name once the chooser has given the focus to its
# own parts: it is pressed again while the chooser stays and no licence
# question came.
question='^License question$'
for attempt in 1 2 3 4 5; do
    window_exists "$question" && break
    focus "$chooser" || fail "the chooser does not take the focus"
    xdotool key Return
    wait_for 5 window_exists "$question" && break
done

# Then the licence question: No (Escape).
box="$(find_window "$question" 20)" || { import -window root "$shots/started-by-name-failed.png"; fail "no licence question"; }
gone() { ! window_exists "$question"; }
for attempt in 1 2 3; do
    gone && break
    focus "$box" || fail "the licence question does not take the focus"
    xdotool key Escape
    wait_for 5 gone && break
done
gone || fail "Escape did not answer the licence question"
copy="$HOME/Sliders"
wait_for 60 test -x "$copy" || { import -window root "$shots/started-by-name-failed.png"; \
    fail "no exported copy in the home folder ($(tail -n 5 "$HOME/Desktop/TreskX_export_log.txt" 2>/dev/null))"; }
wait_for 20 grep -q "Executable copied successfully." "$HOME/Desktop/TreskX_export_log.txt" \
    || fail "the export log says: $(cat "$HOME/Desktop/TreskX_export_log.txt")"
[ "$(stat -c %s "$copy")" -gt "$(stat -c %s "$real")" ] || fail "the copy is no copy of the program with its panel"
cmp -n "$(stat -c %s "$real")" "$real" "$copy" || fail "the copy does not begin with the program's own file"

quit_on_sigint "$pid"
echo "PASS"
