#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

#include "lua/TreskLuaObject.h"

class TreskPanel;
class TreskComponent;
class TreskMidiMessage;

/** A named value of a panel with its widget. Its value processing, MIDI
    messages and property handling come with the modulator support; this is
    the part other objects already rely on: its tree, name, panel and widget. */
class TreskModulator : public TreskLuaObject
{
public:
    explicit TreskModulator (TreskPanel& owner);
    ~TreskModulator() override;

    /** The modulator's name, "<unnamed>" when empty. */
    juce::String getName() const;

    TreskPanel& getOwnerPanel() { return owner; }

    TreskComponent* getComponent() const { return component.get(); }

    /** The controller message for device type 2, else the main message; none
        until the modulator has its value processor. */
    TreskMidiMessage* getMidiMessage (int deviceType) { juce::ignoreUnused (deviceType); return nullptr; }
    void setComponent (std::unique_ptr<TreskComponent> newComponent);

    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return modulatorTree; }

private:
    TreskPanel& owner;
    juce::ValueTree modulatorTree;
    std::unique_ptr<TreskComponent> component;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskModulator)
    JUCE_DECLARE_NON_COPYABLE (TreskModulator)
};
