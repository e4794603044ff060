// A SysEx formula set through its property, then a value written into it and
// read back.
#include "TreskFuzzSupport.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& m = TreskFuzz::modulator ("SysEx");
    auto midi = m.getObjectTree().getChildWithName (TreskIds::midi);
    midi.setProperty (TreskIds::midiMessageSysExFormula, TreskFuzz::rawText (data, size), nullptr);

    m.getProcessor().setValueGeneric ({ (double) (size % 300), 5 }, true);
    if (auto* message = m.getMidiMessage (0))
        (void) message->getValue();

    TreskFuzz::pump();
    return 0;
}
