// A value-map text handed to a modulator as a list widget hands it over.
#include "TreskFuzzSupport.h"

#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskValueMap.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& m = TreskFuzz::modulator ("Mapped");
    auto& map = m.getProcessor().setValueMap (TreskFuzz::rawText (data, size));

    for (int i = -1; i <= juce::jmin (map.getNonMappedMax() + 1, 8); ++i)
    {
        (void) map.getTextForIndex (i);
        (void) m.getProcessor().getValueForMidiMessage (i);
    }

    TreskFuzz::pump();
    return 0;
}
