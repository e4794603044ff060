#include "app/TreskManagerWindowManager.h"

juce::Component* TreskManagerWindowManager::getWindow (int)
{
    return nullptr;
}
