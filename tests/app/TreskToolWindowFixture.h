#pragma once

#include "../manager/TreskManagerFixture.h"
#include "TreskTestWindowContent.h"

#include "app/TreskChildWindow.h"
#include "app/TreskManagerWindowManager.h"
#include "app/TreskPanelWindowManager.h"
#include "modulators/TreskMidiMessage.h"

#include "TreskXErrors.h"

/** The front-most visible window on the desktop that is not always on top. */
inline juce::Component* frontWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && ! c->isAlwaysOnTop())
            return c;
    return nullptr;
}

/** A manager on a display, for tool windows. */
class TreskToolWindowTest : public TreskManagerTest
{
protected:
    void SetUp() override
    {
        TreskManagerTest::SetUp();
        TRESK_NEEDS_WINDOWS();
        juce::Component::unfocusAllComponents();
    }

    static juce::Rectangle<int> screenArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    /** What a window manager does with its windows' reports, recorded. */
    struct RecordingOwner : public TreskWindowManager
    {
        using TreskWindowManager::TreskWindowManager;

        void windowChanged (TreskChildWindow* w) override { changed.push_back (w); }
        void windowClosedButtonPressed (TreskChildWindow* w) override { closed.push_back (w); }

        std::vector<TreskChildWindow*> changed, closed;
    };
};
