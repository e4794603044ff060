#!/usr/bin/env bash
# The same panel open twice (named on the command line while the restored
# session holds it too), four script threads in each copy setting its values
# as fast as they can: the program stays answerable, ends within a few
# seconds of SIGTERM, and keeps both copies as a normal quit does. The two
# copies share their host parameter numbers; what one copy tells the host
# never comes back to the other as a host change, which kept the message
# thread applying such changes without end. Its screenshot goes to
# e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

busy="$TMPDIR/busy"
export TRESK_BUSY_MARK="$busy"

# Without TRESK_BUSY_THREADS the load method starts nothing.
code="function loaded ()
  if os.getenv ('TRESK_BUSY_THREADS') == nil then return end
  threads = {}
  for k = 1, 4 do
    local t = Thread ('busy' .. k)
    t:setThreadFunction (function ()
      local volume, pan = panel:getModulatorByName ('Volume'), panel:getModulatorByName ('Pan')
      local n, marked = 0, false
      while not t:threadShoudExit () do
        for i = 1, 32 do
          n = n + 1
          volume:setValue (n % 128, false)
          pan:setValue ((n * 7) % 128, false)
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
"
code="$(xml_attribute "$code")"
panel="$TMPDIR/Busy.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Busy" panelUID="e2eBusy01" panelMidiSnapshotAfterLoad="0" panelMidiOutputDevice="Loop A"
       luaPanelLoaded="loaded">
  <uiPanelEditor uiPanelEditMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127" vstIndex="0">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Pan" modulatorMin="0" modulatorMax="127" vstIndex="1">
    <component uiType="uiSlider" componentRectangle="40 100 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="10" midiMessageChannel="1"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="loaded" uuid="00000000000000000000000000000001" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

settings="$XDG_CONFIG_HOME/TreskX/TreskX.settings"
ended() { ! kill -0 "$pid" 2>/dev/null; }
# copies: how many copies of the panel the saved state holds.
copies() {
    "$reader" "$settings" TRESK_FILTER_STATE > "$work/state.txt" || { echo 0; return; }
    grep -o 'panelUID="e2eBusy01"' "$work/state.txt" | wc -l
}

use_loopback_midi

# 1. A first run keeps the panel in the session.
open_window '^TreskX - Busy$' "$panel"
quit_on_sigint "$pid"
[ "$(copies)" = 1 ] || fail "the first run did not keep the panel ($(copies) copies)"

# 2. The session brings it back and the command line opens it again; the
# threads of both copies start.
export TRESK_BUSY_THREADS=1
open_window '^TreskX - Busy$' "$panel"
two_busy() { [ "$(grep -c busy "$busy" 2>/dev/null)" -ge 8 ]; }
wait_for 60 two_busy || fail "the threads of two copies did not run ($(grep -c busy "$busy" 2>/dev/null) marks; $(program_report))"

# The message thread answers while they send: the File menu opens and closes.
mark_midi
sending() { [ "$(after | wc -l)" -ge 1000 ]; }
wait_for 60 sending || fail "the threads sent little ($(after | wc -l) lines)"
eval "$(xdotool getwindowgeometry --shell "$id")"
open_popup $(( X + 24 )) $(( Y + 12 )) || fail "the File menu does not open while the threads run"
import -window root "$shots/two-copies-busy.png"
xdotool key Escape
wait_for 20 popup_gone || fail "the File menu does not close while the threads run"

# 3. SIGTERM ends it as a normal quit, both copies kept.
kill -TERM "$pid"
wait_for 30 ended || fail "the program did not end after SIGTERM ($(program_report))"
wait "$pid"; code=$?
[ "$code" = 0 ] || fail "exit code $code after SIGTERM ($(program_report))"
[ "$(copies)" = 2 ] || fail "the saved state holds $(copies) copies of the panel, not 2"

echo "PASS"
