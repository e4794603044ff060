/*
 * Builds a label's text by replacing placeholders one after another with a modulator's current
 * state. Because the steps are chained, their order matters: a modulator named "a%v" with the
 * value 3 turns "%n" into "a3".
 */
#include "modulators/TreskLabelFormat.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskComponent.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
    juce::String streamText (double value)
    {
        std::ostringstream out;
        // The classic locale keeps the decimal point a dot, whatever the global locale is. The
        // stream's default precision turns 0.1234567 into 0.123457.
        out.imbue (std::locale::classic());
        out << value;
        return out.str();
    }

    /** The integer part as 32 bits; values beyond that range are held at
        its ends. */
    juce::String hexText (double value)
    {
        if (std::isnan (value))
            return juce::String::toHexString (0);

        // Converting a double outside int's range is undefined, so it is limited first. 255.9
        // gives "ff" and -1.5 gives "ffffffff".
        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(),
                                           std::trunc (value));
        return juce::String::toHexString ((int) limited);
    }
}

juce::String formatModulatorText (const juce::String& format, TreskModulator* modulator)
{
    if (modulator == nullptr)
        return {};

    auto text = format.replace ("%n", modulator->getName());

    if (auto* component = modulator->getComponent())
    {
        text = text.replace ("%N", component->getProperty (TreskIds::componentVisibleName).toString());
        text = text.replace ("%s", component->getComponentText());
    }

    const auto value = modulator->getModulatorValue();
    text = text.replace ("%v", streamText (value));
    text = text.replace ("%h", hexText (value));

    if (text.contains ("%x"))
    {
        // Held until the message has been turned into text, as the pointer refers to the
        // processor's data.
        const juce::ScopedReadLock sl (modulator->getProcessor().getLock());
        auto* message = modulator->getPrimaryMidiMessage();
        text = text.replace ("%x", message != nullptr ? message->toString() : juce::String());
    }

    return text.replace ("%g", modulator->getProperty (TreskIds::modulatorCustomNameGroup).toString());
}
