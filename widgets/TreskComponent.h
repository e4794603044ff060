#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua/TreskLuaObject.h"

class TreskModulator;

/** The base of every widget: a component bound to one modulator, with its
    own property tree (type `component`, a child of the modulator's tree).
    Drawing, properties and the widget types come with the widget support. */
class TreskComponent : public juce::Component,
                       public TreskLuaObject
{
public:
    /** Makes the widget's tree with its type and appends it to the
        modulator's tree. */
    TreskComponent (TreskModulator& owner, const juce::Identifier& uiType);
    ~TreskComponent() override;

    TreskModulator& getOwner() { return owner; }

    /** Shows a value; only with sendChange does the widget hand it back to
        its modulator. */
    virtual void setComponentValue (double newValue, bool sendChange = false);
    virtual double getComponentValue() const { return value; }

    virtual juce::String getComponentText() { return {}; }
    virtual bool getToggleState() { return false; }
    virtual void setToggleState (bool, bool) {}
    virtual bool isToggleButton() { return false; }
    virtual void modulatorNameChanged (const juce::String&) {}
    virtual void modulatorStateRestored() {}
    virtual void panelEditModeChanged (bool) {}

    /** Copies the properties of a saved widget tree onto this widget's tree. */
    virtual void restoreState (const juce::ValueTree& savedState);

    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return componentTree; }

protected:
    TreskModulator& owner;
    juce::ValueTree componentTree;
    double value = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskComponent)
    JUCE_DECLARE_NON_COPYABLE (TreskComponent)
};
