#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class TreskManager;

/** The global settings window: the manager tree's settings in one property
    panel of five sections. Closing it always offers to restart, since
    several settings only take effect at start-up. */
class TreskSettings : public juce::Component
{
public:
    explicit TreskSettings (TreskManager& owner);
    ~TreskSettings() override;

    TreskManager& getOwner() noexcept { return owner; }
    juce::PropertyPanel& getPropertyPanel() noexcept { return *propertyPanel; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Starts a new copy of the running executable, then asks the running
        application to quit. */
    static void restartApplication();

    /** Asks the running application to quit; the framework's system-requested
        quit unless replaced. */
    static std::function<void()>& quitRequest();

private:
    TreskManager& owner;
    std::unique_ptr<juce::PropertyPanel> propertyPanel;

    JUCE_DECLARE_NON_COPYABLE (TreskSettings)
};
