#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

#include "lua/TreskLuaObject.h"

class TreskPanel;
class TreskComponent;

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
