#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** What scripts see of the program's objects (panel, modulators, widgets,
    canvas layers, the panel editor): their properties. */
class TreskLuaObject
{
public:
    virtual ~TreskLuaObject() = default;

    virtual void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) = 0;
    virtual const juce::var getProperty (const juce::Identifier& name) const = 0;
    virtual void removeProperty (const juce::Identifier& name);
    virtual juce::ValueTree& getObjectTree() = 0;

    virtual int getPropertyInt (const juce::Identifier& name) const;
    virtual double getPropertyDouble (const juce::Identifier& name) const;
    virtual juce::String getPropertyString (const juce::Identifier& name) const;
    virtual void setPropertyColour (const juce::Identifier& name, const juce::Colour& colour);
    virtual void setPropertyDouble (const juce::Identifier& name, double value);
    virtual void setPropertyInt (const juce::Identifier& name, int value);
    virtual void setPropertyString (const juce::Identifier& name, const juce::String& value);
};
