#!/usr/bin/env bash
# Panel files, with no script, whose button, toggle or combo holds one line
# of 8,000,000 characters: each opens in the real program, shows its window
# within seconds and paints it in bounded memory (the widget shows the start
# of the text), stays alive and quits on SIGINT. The files are made here.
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
echo "PASS"
