#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class TreskComponent;

/** A widget's own look-and-feel chosen by name, shared with every widget of
    the same name while one holds it; "Default" means none of its own. */
class TreskNamedLook
{
public:
    TreskNamedLook() = default;

    /** The look-and-feel of a name, null for "Default"; it is kept so that
        apply with the same name takes it instead of making another. */
    juce::LookAndFeel* find (const juce::String& name);

    /** Sets the look of that name on the component, the new one before the
        old one goes (the framework only acts on a change). */
    void apply (juce::Component& component, const juce::String& name);

    /** The widget's look by the name its property holds, as apply does; a
        "Default" name ends the custom colours (customFlag), and unless its
        colours are custom the widget takes the new look's (adoptColours). */
    void applyByName (TreskComponent& widget, const juce::Identifier& nameProperty, const juce::Identifier& customFlag,
                      const std::function<void()>& adoptColours);

    /** The component stops using it; called before the component goes. */
    void release (juce::Component& component);

    juce::LookAndFeel* getApplied() const noexcept { return applied.get(); }

private:
    juce::String foundName;
    std::shared_ptr<juce::LookAndFeel> found, applied;

    JUCE_DECLARE_NON_COPYABLE (TreskNamedLook)
};
