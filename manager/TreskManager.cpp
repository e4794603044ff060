#include "manager/TreskManager.h"

#include "foundation/TreskIds.h"
#include "panel/TreskPanel.h"

TreskManager::TreskManager()
    : managerTree (TreskIds::manager)
{
    audioFormatManager.registerBasicFormats();
    fallbackPanel = std::make_unique<TreskPanel> (*this);
}

TreskManager::~TreskManager()
{
    fallbackPanel.reset();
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
