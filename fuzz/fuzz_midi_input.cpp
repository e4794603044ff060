// Bytes arriving on a MIDI input port: read into messages as the framework
// reads a byte stream, then matched against the panel's modulators.
#include "TreskFuzzSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanel.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static bool prepared = []
    {
        // Messages to match: a controller, a SysEx formula and a multi list.
        auto sysex = TreskFuzz::modulator ("SysEx").getObjectTree().getChildWithName (TreskIds::midi);
        sysex.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 10 LS MS z2 F7", nullptr);
        auto multi = TreskFuzz::modulator ("Multi").getObjectTree().getChildWithName (TreskIds::midi);
        multi.setProperty (TreskIds::midiMessageMultiList, "CC,ByteValue,ByteValue,-1,-1:SysEx,ByteValue,ByteValue,-1,-1,F0 xx ii F7", nullptr);
        return true;
    }();
    (void) prepared;

    auto& thread = TreskFuzz::panel().getInputThread (false);
   #if TRESK_TEST_HOOKS
    thread.setHeldBack (true);
   #endif

    int used = 0;
    juce::uint8 lastStatus = 0;

    for (size_t at = 0; at < size; at += (size_t) juce::jmax (1, used))
    {
        used = 0;
        const juce::MidiMessage message (data + at, (int) (size - at), used, lastStatus, 0.0, false);
        if (used <= 0)
            break;

        const auto* raw = message.getRawData();
        if (message.getRawDataSize() > 0 && raw[0] >= 0x80 && raw[0] < 0xf0)
            lastStatus = raw[0];

        thread.handleMIDIFromDevice (message);
    }

    thread.runPass();
    TreskFuzz::pump();
    return 0;
}
