#!/usr/bin/env bash
# Panel files, with no script, whose button, toggle or combo holds one line
# of 8,000,000 characters: each opens in the real program, shows its window
# within seconds and paints it in bounded memory (the widget shows the start
# of the text), stays alive and quits on SIGINT. Then the issue's road: a
# label whose text is 1,000 words of 3,000 characters, selected in edit
# mode, the sidebar filtered for "Label text" and the row clicked: its
# editor opens read-only on the start of the text, and the program lives
# and quits on SIGINT. The files are made here.
exe="$(readlink -f "$1")"; closer="$2"; shots="$3"
source "$(dirname "$0")/common.sh"

prepare_gui_check "$closer" "$shots"
command -v convert >/dev/null || fail "ImageMagick's convert is missing"

# The most memory the program held resident at any time, in MB.
limit_mb=1536

# huge_panel <file> <name> <component attributes, where TEXT stands for the line>
huge_panel() {
    local line
    line="$(head -c 8000000 /dev/zero | tr '\0' w)"
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n'
        printf '<panel name="%s" panelUID="%s" panelMidiSnapshotAfterLoad="0">\n' "$2" "$2"
        printf '  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 400 200"/>\n'
        printf '  <modulator name="W" modulatorMin="0" modulatorMax="1">\n'
        printf '    <component componentRectangle="20 20 200 60" componentLabelVisible="0" %s/>\n' "${3//TEXT/$line}"
        printf '  </modulator>\n</panel>\n'
    } > "$1"
}

huge_panel "$work/button.panel" "Huge button" 'uiType="uiButton" uiButtonContent="TEXT&#10;False"'
huge_panel "$work/toggle.panel" "Huge toggle" 'uiType="uiToggleButton" uiToggleButtonText="TEXT"'
huge_panel "$work/combo.panel" "Huge combo" 'uiType="uiCombo" uiComboContent="TEXT&#10;B" uiComboSelectedIndex="0"'

# Seconds: the file is read and its widget made before the window shows.
window_wait=60

count=0
for panel in "$work"/button.panel "$work"/toggle.panel "$work"/combo.panel; do
    name="$(sed -n 's/.*<panel name="\([^"]*\)".*/\1/p' "$panel" | head -n 1)"
    export XDG_CONFIG_HOME="$work/config-$count"
    mkdir -p "$XDG_CONFIG_HOME"

    start=$SECONDS
    open_window "^TreskX - $name\$" "$panel"
    echo "$name: window after $(( SECONDS - start )) s"

    # The widget is painted once its area holds more than one shade; each
    # paint lays its text out again, so it is painted a few times over.
    shot="$shots/huge-text-$(basename "$panel" .panel).png"
    painted() {
        find_canvas
        import -window root "$shot" || return 1
        [ "$(convert "$shot" -crop "200x60+$(( canvasX + 20 ))+$(( canvasY + 20 ))" +repage -colorspace gray \
              -format '%[fx:standard_deviation > 0.05 ? 1 : 0]' info:)" = 1 ]
    }
    wait_for 60 painted || fail "$name: the widget was not painted ($(program_report))"
    echo "$name: painted after $(( SECONDS - start )) s"
    for i in 1 2 3; do
        xdotool windowminimize --sync "$id" 2>/dev/null
        xdotool windowactivate --sync "$id" 2>/dev/null
        wait_for 60 painted || fail "$name: the widget was not painted again"
    done

    lives_within "$name" VmHWM "$limit_mb"
    count=$(( count + 1 ))
done

[ "$count" = 3 ] || fail "only $count panels opened"

# The issue's road. Places in the window of 800 x 600 (as sidebar_delete.sh
# drives it): the canvas below the menu bar and the tab bar (24 pixels
# each), the label at 20 20 200 60 on it; at the right the sidebar with its
# filter box on top and, once filtered, two rows under the section title:
# the label's text colour (one line) and, below it, the label's text.
command -v python3 >/dev/null || fail "python3 is missing"
label="$work/label.panel"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n'
    printf '<panel name="Huge label" panelUID="Huge label" panelMidiSnapshotAfterLoad="0">\n'
    printf '  <uiPanelEditor uiPanelEditMode="1" uiPanelCanvasRectangle="0 0 400 200"/>\n'
    printf '  <modulator name="L" modulatorMin="0" modulatorMax="1">\n'
    printf '    <component uiType="uiLabel" componentRectangle="20 20 200 60" componentLabelVisible="0" uiLabelText="'
    python3 -c "import sys; sys.stdout.write(' '.join(['w' * 3000] * 1000))"
    printf '"/>\n  </modulator>\n</panel>\n'
} > "$label"

export XDG_CONFIG_HOME="$work/config-label"
mkdir -p "$XDG_CONFIG_HOME"
open_window '^TreskX - Huge label$' "$label"

in_window() {
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --sync $(( X + $1 )) $(( Y + $2 ))
}
# The sidebar's rows are built again after a selection or a filter, after
# the event that asked for it: each step waits until the rows below the
# filter box show something else than before it.
sidebar_picture() { import -window "$id" -crop 200x460+590+100 +repage "$1" 2>/dev/null; }
sidebar_changed() { sidebar_picture "$work/sidebar-now.png" && ! cmp -s "$work/sidebar-now.png" "$work/sidebar-before.png"; }

opened=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    sidebar_picture "$work/sidebar-before.png"
    in_window 120 98; xdotool click 1                # the label, on the canvas
    wait_for 20 sidebar_changed || continue
    in_window 695 63; xdotool click 1                # the filter box
    xdotool key --clearmodifiers ctrl+a
    sidebar_picture "$work/sidebar-before.png"
    xdotool type --delay 20 "Label text"
    xdotool key Return
    wait_for 20 sidebar_changed || continue
    sidebar_picture "$work/sidebar-before.png"
    in_window 726 188; xdotool click 1               # the text's row: its editor opens
    wait_for 30 sidebar_changed || continue
    opened=1
    break
done
import -window root "$shots/huge-text-label-row.png"
[ "$opened" = 1 ] || fail "the row of the label's text did not open its editor ($(program_report))"

# The editor is painted again (each paint draws the start it shows).
for i in 1 2 3; do
    xdotool windowminimize --sync "$id" 2>/dev/null
    xdotool windowactivate --sync "$id" 2>/dev/null
    wait_for 10 sidebar_picture "$work/sidebar-now.png" || fail "the window could not be captured"
done
grep -q 'runtime error' "$work/out.txt" && fail "Huge label: $(program_report)"
lives_within "Huge label" VmHWM "$limit_mb"
echo "PASS"
