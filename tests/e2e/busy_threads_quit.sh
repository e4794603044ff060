#!/usr/bin/env bash
# A panel whose load method starts script threads that set its six CC
# sliders as fast as they can, each slider with a value-change method that
# runs on the message thread: with four threads, and with as many as the
# machine has cores, the window answers, and SIGTERM ends the program within
# seconds with the panel kept. The message thread waits for the script lock
# behind the threads at every value change; a lock that let a thread in again
# and again before it kept it waiting for good. Its screenshot goes to
# e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

busy="$TMPDIR/busy"
export TRESK_BUSY_MARK="$busy"

code="function loaded ()
  local count = tonumber (os.getenv ('TRESK_BUSY_THREADS') or '0')
  threads = {}
  for k = 1, count do
    local t = Thread ('busy' .. k)
    t:setThreadFunction (function ()
      local sliders = {}
      for s = 1, 6 do sliders[s] = panel:getModulatorByName ('S' .. s) end
      local i, marked = k, false
      while not t:threadShoudExit () do
        for n = 1, 50 do
          i = i + 1
          sliders[i % 6 + 1]:setValue (i % 128, false)
        end
        if not marked then
          local f = io.open (os.getenv ('TRESK_BUSY_MARK'), 'a') f:write ('busy\\n') f:close ()
          marked = true
        end
        t:wait (1)
      end
    end)
    t:startThread ()
    threads[k] = t
  end
end
changes = 0
function changed (mod, value, source)
  changes = changes + 1
end
"
code="$(xml_attribute "$code")"

sliders=""
for s in 1 2 3 4 5 6; do
    sliders+="
  <modulator name=\"S$s\" modulatorMin=\"0\" modulatorMax=\"127\" luaModulatorValueChange=\"changed\">
    <component uiType=\"uiSlider\" componentRectangle=\"20 $(( s * 40 - 20 )) 200 30\" uiSliderStyle=\"LinearHorizontal\"
               uiSliderMin=\"0\" uiSliderMax=\"127\" componentLabelVisible=\"0\" uiSliderValuePosition=\"0\"/>
    <midi midiMessageType=\"0\" midiMessageTreskNumber=\"$s\" midiMessageChannel=\"1\"/>
  </modulator>"
done

panel="$TMPDIR/Busy.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Busy" panelUID="e2eBusy06" panelMidiSnapshotAfterLoad="0" panelMidiOutputDevice="Loop A"
       luaPanelLoaded="loaded">
  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 400 260"/>$sliders
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="loaded" uuid="00000000000000000000000000000001" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

ended() { ! kill -0 "$pid" 2>/dev/null; }
kept() {
    "$reader" "$XDG_CONFIG_HOME/TreskX/TreskX.settings" TRESK_FILTER_STATE > "$work/state.txt" &&
        grep -q 'panelUID="e2eBusy06"' "$work/state.txt"
}

use_loopback_midi
cores="$(nproc)"

for threads in 4 "$cores"; do
    export TRESK_BUSY_THREADS="$threads" XDG_CONFIG_HOME="$work/config-$threads"
    rm -f "$busy"
    open_window '^TreskX - Busy$' "$panel"
    all_busy() { [ "$(grep -c busy "$busy" 2>/dev/null)" -ge "$threads" ]; }
    wait_for 60 all_busy || fail "$threads threads: only $(grep -c busy "$busy" 2>/dev/null) ran ($(program_report))"

    mark_midi
    sending() { [ "$(after | wc -l)" -ge 1000 ]; }
    wait_for 60 sending || fail "$threads threads: they sent little ($(after | wc -l) lines)"

    # The message thread answers while they send: the File menu opens and
    # closes.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    open_popup $(( X + 24 )) $(( Y + 12 )) || fail "$threads threads: the File menu does not open ($(program_report))"
    [ "$threads" = 4 ] && import -window root "$shots/busy-threads.png"
    xdotool key Escape
    wait_for 20 popup_gone || fail "$threads threads: the File menu does not close"

    kill -TERM "$pid"
    wait_for 20 ended || fail "$threads threads: the program did not end within 20 s of SIGTERM ($(program_report))"
    wait "$pid"; code=$?
    [ "$code" = 0 ] || fail "$threads threads: exit code $code after SIGTERM ($(program_report))"
    kept || fail "$threads threads: the panel was not kept"
    echo "$threads threads: ended on SIGTERM"
done

echo "PASS"
