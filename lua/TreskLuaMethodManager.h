#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <functional>
#include <memory>

#include "lua/TreskLuaMethod.h"

class TreskLuaManager;
class TreskModulator;
class TreskMidiMessage;

/** The register of a panel's script methods: the method tree saved with the
    panel (methods and nested groups), one TreskLuaMethod per method tree, the
    compiled-in templates and built-in utilities, and the lock and trace flag
    under which every call runs.

    Lookups and changes run on the message thread; whatever touches the Lua
    state (compiling, clearing globals, deleting methods) holds the lock. */
class TreskLuaMethodManager : public juce::ValueTree::Listener
{
public:
    explicit TreskLuaMethodManager (TreskLuaManager& owner);
    ~TreskLuaMethodManager() override;

    TreskLuaManager& getOwner() { return owner; }

    /** The lock every use of the panel's Lua state holds. */
    juce::CriticalSection& getLock() noexcept { return methodLock; }

    void setTraceCalls (bool shouldTrace) noexcept { traceCalls.store (shouldTrace); }
    bool getTraceCalls() const noexcept { return traceCalls.load(); }

    bool isLuaDisabled() const;

    //==========================================================================
    TreskLuaMethod* getMethod (const juce::String& name) const;
    TreskLuaMethod* getMethodByUuid (const juce::Uuid& uuid) const;
    int getNumMethods() const { return methods.size(); }
    TreskLuaMethod* getMethodByIndex (int index) const { return methods[index]; }
    juce::StringArray getMethodNames() const;
    juce::ValueTree getGroupByName (const juce::String& name) const;
    juce::ValueTree getGroupByUuid (const juce::Uuid& uuid) const;

    //==========================================================================
    void addMethod (juce::ValueTree group, const juce::String& name, const juce::String& code,
                    const juce::String& linkedProperty, const juce::Uuid& uuid, bool replaceExisting);
    void addMethodFromFile (juce::ValueTree group, const juce::String& path, const juce::Uuid& uuid);
    void addGroup (const juce::String& name, const juce::Uuid& parentUuid, const juce::Uuid& uuid);
    bool addBuiltInGroup();
    void removeMethod (const juce::Uuid& uuid);

    /** Removes the group's methods (those of its sub-groups too, deepest
        first), then the group. */
    void removeGroup (juce::ValueTree group);

    //==========================================================================
    juce::String getDefaultMethodCode (const juce::String& name, const juce::String& linkedProperty);
    juce::String getTemplateForProperty (const juce::String& methodName, const juce::String& propertyName);
    juce::StringArray getTemplateList() const;
    static bool isValidMethodName (const juce::String& name);

    //==========================================================================
    int getNumUtilities() const;
    juce::String getUtilityName (int index) const;
    juce::String getUtilityUuid (int index) const;
    bool isUtilityAlwaysUpdate (int index) const;
    juce::String getUtilityCode (int index) const;
    void restoreUtilityMethods();

    /** Rebuilds the groups and methods of a saved `luaManagerMethods` tree. */
    void restoreState (const juce::ValueTree& savedMethods);

    /** True for a method restored with a source path outside the panel's
        "lua" folder: its file is neither read nor written. */
    bool isSourceRefused (const juce::ValueTree& methodTree) const;

    juce::ValueTree& getManagerTree() { return methodsTree; }
    juce::String getLastError() const { return lastError; }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    //==========================================================================
    void call (TreskLuaMethod* method);
    void call (TreskLuaMethod* method, double value);
    void call (TreskLuaMethod* method, const juce::String& text);
    void call (TreskLuaMethod* method, int a, int b);
    void call (TreskLuaMethod* method, int a, int b, int c);
    void call (TreskLuaMethod* method, double value, const juce::File& file);
    void call (TreskLuaMethod* method, const juce::ValueTree& tree);
    void call (TreskLuaMethod* method, TreskMidiMessage* message);
    void call (TreskLuaMethod* method, const juce::MidiBuffer& buffer);
    void call (TreskLuaMethod* method, TreskModulator* modulator, int value);
    void call (TreskLuaMethod* method, TreskModulator* modulator, double value, int source);

    /** The forms that answer a number: 1 while scripting is disabled, the value
        passed when the method is not valid, otherwise the method's result
        truncated toward zero. */
    int callWithResult (TreskLuaMethod* method, TreskModulator* modulator, int value);
    int callWithResult (TreskLuaMethod* method, TreskModulator* modulator, const juce::MidiMessage& message, int value);

    /** Until scripts run, a call hands its method and arguments to this
        observer instead (tests install one); for the forms with a result its
        answer, when not void, is the result. */
    std::function<juce::var (TreskLuaMethod*, const juce::Array<juce::var>&)> callObserver;

private:
    juce::var dispatch (TreskLuaMethod* method, const juce::Array<juce::var>& arguments);
    juce::String getTemplateCode (const juce::XmlElement& element, const juce::String& methodName) const;
    const juce::XmlElement* getUtility (int index) const;
    void restoreGroup (const juce::ValueTree& saved, const juce::Uuid& parentUuid);
    void restoreGroupMethods (const juce::ValueTree& saved);
    void restoreMethod (const juce::ValueTree& saved, const juce::Uuid& groupUuid);
    void removeMethodObject (TreskLuaMethod* method);
    void removeGroupMethods (const juce::ValueTree& group);
    TreskLuaMethod* findMethodOfTree (const juce::ValueTree& tree) const;
    void luaManagerChanged();

    juce::CriticalSection methodLock;
    std::atomic<bool> traceCalls { false };
    juce::String lastError;
    juce::ValueTree methodsTree;
    juce::OwnedArray<TreskLuaMethod> methods;
    TreskLuaManager& owner;
    juce::XmlElement templates { "methods" };
    juce::XmlElement* utilityElement = nullptr;
    std::unique_ptr<TreskLuaMethod> placeholderMethod;
    juce::Array<juce::ValueTree> refusedSources;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodManager)
};
