#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskManager;

/** The about box, shown modally from the main menu. Stand-in: an
    empty component of its final size until its contents exist. */
class TreskAbout : public juce::Component
{
public:
    explicit TreskAbout (TreskManager& owner);

    TreskManager& getOwner() noexcept { return owner; }

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskAbout)
};
