#include "manager/TreskManager.h"

#include "foundation/TreskIds.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMidiPortBackend.h"
#include "panel/TreskPanel.h"

TreskManager::TreskManager()
    : managerTree (TreskIds::manager),
      midiBackend (TreskMidiPortBackend::createDefault()),
      midiDeviceManager (std::make_unique<TreskMIDIDeviceManager> (*midiBackend))
{
    audioFormatManager.registerBasicFormats();
    fallbackPanel = std::make_unique<TreskPanel> (*this);
}

TreskManager::~TreskManager()
{
    fallbackPanel.reset();
    midiDeviceManager.reset();
}

TreskPanel* TreskManager::getActivePanel() const
{
    // There is no panel area to have an active document yet.
    return nullptr;
}

void TreskManager::addModulator (TreskModulator* modulator)
{
    modulators.addIfNotAlreadyThere (modulator);
}

void TreskManager::removeModulator (TreskModulator* modulator)
{
    modulators.removeFirstMatchingValue (modulator);
}
