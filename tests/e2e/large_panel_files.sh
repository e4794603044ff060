#!/usr/bin/env bash
# Panel files that took the reading of their XML or their drawing past any
# bound, made here: an unknown attribute of 300,000 character references, a
# 2 MB file of every kind of reference in attributes, texts and a script, a
# combo of 100,000 entries, and widgets of 4,096 and 16,384 pixels a side
# with a shadow and a glow. Each opens in the real program from the command
# line, shows its window within seconds with bounded memory, still opens a
# menu (its message thread is not held by a paint), and quits on SIGINT.
exe="$(readlink -f "$1")"; closer="$2"; shots="$3"
source "$(dirname "$0")/common.sh"

prepare_gui_check "$closer" "$shots"
command -v python3 >/dev/null || fail "python3 is missing"

limit_mb=1024

# Each took from a minute to past any patience before its window showed
# (the same amount of plain text reads in a second); here they show in a
# second or two, and in this many on a loaded two-core machine.
window_wait=30

panels="$work/panels"
mkdir -p "$panels"
python3 - "$panels" <<'PY' || fail "cannot write the panels"
import os, sys
folder = sys.argv[1]

def panel(name, attributes='', body=''):
    with open(os.path.join(folder, name + '.panel'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\r\n<panel name="%s" panelUID="e2e%s" panelMidiSnapshotAfterLoad="0"%s>\r\n'
                '  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 600 400"/>\r\n%s</panel>\r\n'
                % (name, name, attributes, body))

def widget(name, kind, rectangle, extra=''):
    return ('  <modulator name="%s" modulatorMin="0" modulatorMax="127">\r\n    <component uiType="%s" componentRectangle="%s"'
            ' componentLabelVisible="0"%s/>\r\n  </modulator>\r\n' % (name, kind, rectangle, extra))

panel('References', ' panelNotes="%s"' % ('a&#10;' * 300000))

mixed = ''.join('line %d&#13;&#10;&#x9;&quot;quoted&quot; &amp; &lt;b&gt; &#233;&#x20AC; &amp;#10; &unknown; &apos;x&apos;&#10;' % i
                for i in range(7000))
script = ('function loaded()&#10;' + '&#9;s = &quot;x &amp; y &lt; z&quot; .. &apos;&#233;&apos;&#13;&#10;' * 10000
          + '&#9;local f = io.open (os.getenv (&apos;TRESK_E2E_DONE&apos;), &apos;w&apos;)&#10;&#9;f:write (#s) f:close()&#10;end&#10;')
panel('Mixed', ' panelNotes="%s" luaPanelLoaded="loaded"' % mixed,
      '  <luaManager><luaManagerMethods><luaMethod luaMethodName="loaded" uuid="00000000000000000000000000000001"'
      ' luaMethodCode="%s"/></luaManagerMethods></luaManager>\r\n  <notes>%s</notes>\r\n' % (script, mixed)
      + widget('Words', 'uiLabel', '10 10 300 200', ' uiLabelText="%s"' % mixed[:mixed.index('line 1000&')]))

panel('Choices', body=widget('Choice', 'uiCombo', '40 40 200 30',
                             ' uiComboContent="%s"' % '&#13;&#10;'.join('item %d' % i for i in range(100000))))

panel('Effects', body=widget('Shadowed', 'uiSlider', '0 0 16384 16384', ' componentEffect="Shadow" componentEffectRadius="8"')
                    + widget('Glowing', 'uiSlider', '0 0 4096 4096', ' componentEffect="Glow" componentEffectRadius="8"')
                    + widget('Small', 'uiSlider', '20 20 120 120', ' componentEffect="Shadow" componentEffectRadius="4"'))
PY
ls -l "$panels"

# The script of one of them says when it has run, and how long its text is.
done_mark="$TMPDIR/done"
export TRESK_E2E_DONE="$done_mark"
marked() { [ -s "$done_mark" ]; }

count=0
for panel in "$panels"/*.panel; do
    name="$(basename "$panel" .panel)"
    export XDG_CONFIG_HOME="$work/config-$name"
    mkdir -p "$XDG_CONFIG_HOME"

    start=$SECONDS
    open_window "^TreskX - $name\$" "$panel"
    echo "$name: window after $(( SECONDS - start )) s"

    # "x & y < z" and a two-byte character, read from their references.
    if grep -q 'luaPanelLoaded=' "$panel"; then
        wait_for 30 marked || fail "$name: the load method did not run ($(program_report))"
        [ "$(cat "$done_mark")" = 11 ] || fail "$name: the script read a text of $(cat "$done_mark") bytes"
    fi

    # A menu opens: the message thread answers between paints.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    open_popup $(( X + 15 )) $(( Y + 12 )) || fail "$name: no menu opens ($(program_report))"
    import -window root "$shots/large-$name.png"
    # An Escape that comes before the menu takes the keys is pressed again.
    for attempt in 1 2 3; do
        popup_gone && break
        xdotool key Escape
        wait_for 5 popup_gone
    done
    popup_gone || fail "$name: the menu stays"

    lives_within "$name" VmRSS "$limit_mb"
    count=$(( count + 1 ))
done

[ "$count" = 4 ] || fail "only $count panels"
echo "PASS"
