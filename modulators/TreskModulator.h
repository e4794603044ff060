#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>

#include "lua/TreskLuaObject.h"
#include "lua_api/TreskScriptTarget.h"
#include "modulators/TreskModulatorProcessor.h"

class TreskPanel;
struct lua_State;
class TreskComponent;
class TreskMidiMessage;

/** A named value of a panel: its tree, value processor, widget and links.
    It acts on its properties in its property handler. */
class TreskModulator : public juce::ChangeBroadcaster,
                       public juce::ValueTree::Listener,
                       public TreskLuaObject,
                       public TreskScriptTarget
{
public:
    /** An ordinary modulator, exported to the host under the index. */
    TreskModulator (TreskPanel& owner, int vstIndex);

    /** A static modulator: no MIDI message, not exported. */
    explicit TreskModulator (TreskPanel& owner);

    ~TreskModulator() override;

    /** The name; "<unnamed>" only when there is no name property. */
    juce::String getName() const;

    TreskPanel& getOwnerPanel() { return owner; }
    TreskModulatorProcessor& getProcessor() { return processor; }

    TreskComponent* getComponent() const { return component.get(); }
    void setComponent (std::unique_ptr<TreskComponent> newComponent);

    /** The uiType of the widget tree; "uiNone" when there is none. */
    juce::Identifier getComponentType() const;

    /** Replaces the widget by a new one of that type, at the old position. */
    void replaceComponentType (const juce::Identifier& uiType);

    /** Replaces the widget by one built from a saved widget tree. */
    void replaceComponent (const juce::ValueTree& componentTree);

    /** Restores the modulator from a saved modulator tree; links, export and
        (in some instance modes) the value wait for restoreInitialValue. */
    void setupNewComponent (const juce::ValueTree& savedState);

    /** Applies what setupNewComponent deferred, once every modulator of the
        panel exists. */
    void restoreInitialValue();

    /** None for a static modulator; the controller message for device type
        2, else the main message. */
    TreskMidiMessage* getMidiMessage (int deviceType);
    TreskMidiMessage* getProcessorMidiMessage (int deviceType);
    TreskMidiMessage* getPrimaryMidiMessage();

    void setRestoreState (bool restoring);
    bool getRestoreState() const;
    bool isStatic() const;
    bool isExported() const noexcept { return exported; }

    double getModulatorValue() const;
    int getValueInt() const;
    double getValueNonMapped() const;
    double getMinModulatorValue() const;
    double getMaxModulatorValue() const;
    int getMinModulatorValueInt() const;
    int getMaxModulatorValueInt() const;
    int getVstIndex() const;

    TreskModulator* getLinkedModulator() const { return linkedModulator.get(); }

    /** What the owner panel's name index keeps of the modulator, under the
        panel's list lock: its indexed name and its place in the list. */
    struct NameIndexEntry
    {
        juce::String name;
        juce::uint64 listOrder = 0;
        bool indexed = false;
    };

    NameIndexEntry& getNameIndexEntry() noexcept { return nameIndexEntry; }

    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    void removeProperty (const juce::Identifier& name) override;
    juce::ValueTree& getObjectTree() override { return modulatorTree; }

    /** Posts a script's write from another thread to the message thread. */
    bool postWrite (std::function<void (TreskLuaObject&)> write) override;

    /** Registers "TreskModulator" (based on "TreskLuaObject"). */
    static void wrapForLua (lua_State* L);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    /** modulatorValue as a number; 0 when it holds none that is usable. */
    double valueProperty() const;

    /** Marks the modulator and its widget as in use up the stack, by code
        that can run a script and goes on with them afterwards: a removal
        asked for meanwhile (TreskPanel::removeModulator) is carried out once
        no such scope is left. Any thread. */
    class InUse
    {
    public:
        explicit InUse (TreskModulator& m) noexcept : modulator (m) { modulator.inUse.fetch_add (1, std::memory_order_acq_rel); }
        ~InUse() { modulator.inUse.fetch_sub (1, std::memory_order_acq_rel); }

        InUse (const InUse&) = delete;
        InUse& operator= (const InUse&) = delete;

    private:
        TreskModulator& modulator;
    };

    bool isInUse() const noexcept { return inUse.load (std::memory_order_acquire) > 0; }

private:
    /** Runs the property handler for every property, in the tree's order. */
    void applyAllProperties();
    void setReference (const juce::String& name);
    void applyLinks (int value);
    void handleValueChange();
    void setScriptMethod (TreskModulatorProcessor::MethodSlot slot, const juce::String& name);

    /** A method looked up by name while the defaults are applied. */
    struct MethodLookup
    {
        juce::String name;
        TreskLuaMethod* method = nullptr;
        bool done = false;
    };

    TreskPanel& owner;
    juce::ValueTree modulatorTree;
    juce::NamedValueSet deferred;   // saved properties applied once the whole panel is loaded, in their order
    TreskModulatorProcessor processor;
    std::unique_ptr<TreskComponent> component;
    std::atomic<bool> restoring { false };
    std::atomic<bool> staticMirror { false };   // modulatorIsStatic, kept by the handler
    std::atomic<int> inUse { 0 };
    juce::WeakReference<TreskModulator> linkedModulator;
    juce::WeakReference<TreskPanel> linkedPanel;
    bool exported = false;
    bool constructed = false;
    juce::WeakReference<TreskModulator> selfReference;   // made here, copied by other threads
    NameIndexEntry nameIndexEntry;
    MethodLookup* methodLookup = nullptr;   // set only in the constructor

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskModulator)
    JUCE_DECLARE_NON_COPYABLE (TreskModulator)
};
