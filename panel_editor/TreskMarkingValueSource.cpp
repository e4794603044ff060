#include "panel_editor/TreskMarkingValueSource.h"

TreskMarkingValueSource::TreskMarkingValueSource (const juce::ValueTree& t, const juce::Identifier& p,
                                                  std::function<void()> callback)
    : tree (t), property (p), onWrite (std::move (callback))
{
    tree.addListener (this);
}

TreskMarkingValueSource::~TreskMarkingValueSource()
{
    tree.removeListener (this);
}

juce::var TreskMarkingValueSource::getValue() const
{
    return tree.getProperty (property);
}

void TreskMarkingValueSource::setValue (const juce::var& newValue)
{
    // A label or row writes back what it was just shown: that is no edit,
    // and the empty text of a property that was removed brings none back.
    if (tree.getProperty (property).toString() == newValue.toString())
        return;

    tree.setProperty (property, newValue, nullptr);

    if (onWrite != nullptr)
        onWrite();
}

juce::Value TreskMarkingValueSource::makeValue (const juce::ValueTree& t, const juce::Identifier& p,
                                                std::function<void()> callback)
{
    return juce::Value (new TreskMarkingValueSource (t, p, std::move (callback)));
}

void TreskMarkingValueSource::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    if (changed == tree && changedProperty == property)
        sendChangeMessage (false);
}
