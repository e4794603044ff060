#include "panel/TreskPanel.h"

#include "modulators/TreskMidiMessage.h"

void TreskPanel::sendMidi (TreskMidiMessage& message, double time)
{
    if (sendObserver)
        sendObserver (message, time);
}
