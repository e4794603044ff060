#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskManager;

/** The global settings window, shown modally from the main menu. Stand-in: an
    empty component of its final size until its contents exist. */
class TreskSettings : public juce::Component
{
public:
    explicit TreskSettings (TreskManager& owner);

    TreskManager& getOwner() noexcept { return owner; }

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskSettings)
};
