/*
 * Looks are held through shared pointers: find keeps a candidate for a name, apply takes that
 * candidate or fetches a look itself, and release lets both go.
 */
#include "widgets/TreskNamedLook.h"

#include "widgets/TreskComponent.h"
#include "widgets/TreskLookAndFeelNames.h"

juce::LookAndFeel* TreskNamedLook::find (const juce::String& name)
{
    if (name == "Default")
        return nullptr;

    // A name that gave no look last time is looked up again; otherwise a repeated name returns the
    // held one.
    if (found == nullptr || foundName != name)
    {
        found = sharedLookAndFeelFromName (name);
        foundName = name;
    }

    return found.get();
}

void TreskNamedLook::apply (juce::Component& component, const juce::String& name)
{
    std::shared_ptr<juce::LookAndFeel> made;

    if (name != "Default")
        made = (found != nullptr && foundName == name) ? found : sharedLookAndFeelFromName (name);

    component.setLookAndFeel (made.get());
    applied = std::move (made);
    found.reset();
    foundName.clear();
}

void TreskNamedLook::applyByName (TreskComponent& widget, const juce::Identifier& nameProperty,
                                  const juce::Identifier& customFlag, const std::function<void()>& adoptColours)
{
    const auto name = widget.getProperty (nameProperty).toString();
    apply (widget, name);

    if (name == "Default")
        widget.setProperty (customFlag, false);

    // Read after the "Default" case above has cleared the flag, so that name leads to adoptColours
    // even for a widget whose colours were custom.
    if (! (bool) widget.getProperty (customFlag))
        adoptColours();
}

void TreskNamedLook::release (juce::Component& component)
{
    component.setLookAndFeel (nullptr);
    applied.reset();
    found.reset();
}
