// Forward and reverse expressions set through their properties and evaluated.
#include "TreskFuzzSupport.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

// Sets one text as both the forward and the reverse expression of modulator "CC", which serves all
// inputs, then asks its processor for a value, sets one and delivers what is pending.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& m = TreskFuzz::modulator ("CC");
    const auto text = TreskFuzz::rawText (data, size);

    m.setProperty (TreskIds::modulatorValueExpression, text);
    m.setProperty (TreskIds::modulatorValueExpressionReverse, text);
    (void) m.getProcessor().getValueForMidiMessage (5);
    m.getProcessor().setValueGeneric ({ 3.0, 5 }, true);

    TreskFuzz::pump();
    return 0;
}
