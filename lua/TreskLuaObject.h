#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <functional>

struct lua_State;

/** What scripts see of the program's objects (panel, modulators, widgets,
    canvas layers, the panel editor): their properties. Implementers give the
    first four operations; the typed ones are built on them. */
class TreskLuaObject
{
public:
    virtual ~TreskLuaObject() = default;

    virtual void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) = 0;
    virtual const juce::var& getProperty (const juce::Identifier& name) const = 0;

    /** Removes the property from the object's tree, without undo. */
    virtual void removeProperty (const juce::Identifier& name);
    virtual juce::ValueTree& getObjectTree() = 0;

    // Getters read any name; setters ignore names that are not property
    // names, and never undo. From scripts such a name is a Lua error.
    virtual int getPropertyInt (const juce::String& name) const;
    virtual double getPropertyDouble (const juce::String& name) const;
    virtual const juce::String getPropertyString (const juce::String& name) const;
    virtual void setPropertyColour (const juce::String& name, const juce::Colour& colour);
    virtual void setPropertyDouble (const juce::String& name, double value);
    virtual void setPropertyInt (const juce::String& name, int value);
    virtual void setPropertyString (const juce::String& name, const juce::String& value);

    /** A script's write made on a thread other than the message thread:
        objects whose tree the message thread owns post it there (writes keep
        their order) and return true; by default the write is made at once. */
    virtual bool postWrite (std::function<void (TreskLuaObject&)> write);

    /** Whether every file form can hold the name: an XML name made of a
        letter or "_", then letters, digits, "_", "-" and ".". */
    static bool isPropertyName (const juce::String& name);

    /** Registers "TreskLuaObject". */
    static void wrapForLua (lua_State* L);
};
