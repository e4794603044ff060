#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <functional>

#include "lua/TreskLuaMethod.h"

class TreskLuaManager;
class TreskModulator;
class TreskMidiMessage;

/** The panel's Lua methods and the one way every other part calls them.
    Calls run one at a time per panel, on the caller's thread, under the
    manager's lock. */
class TreskLuaMethodManager
{
public:
    explicit TreskLuaMethodManager (TreskLuaManager& owner);
    ~TreskLuaMethodManager();

    /** The lock every use of the panel's Lua state holds. */
    juce::CriticalSection& getLock() noexcept { return methodLock; }

    void setTraceCalls (bool shouldTrace) noexcept { traceCalls.store (shouldTrace); }
    bool getTraceCalls() const noexcept { return traceCalls.load(); }

    /** The method named so, or null. */
    TreskLuaMethod* getMethod (const juce::String& name) const;

    /** Adds an empty method with this name (or returns the existing one). */
    TreskLuaMethod* addMethod (const juce::String& name);
    void removeMethod (const juce::String& name);
    int getNumMethods() const { return methods.size(); }

    juce::ValueTree& getManagerTree() { return methodsTree; }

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
    bool scriptingEnabled() const;

    TreskLuaManager& owner;
    juce::CriticalSection methodLock;
    std::atomic<bool> traceCalls { false };
    juce::ValueTree methodsTree;
    juce::OwnedArray<TreskLuaMethod> methods;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodManager)
};
