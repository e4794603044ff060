#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaOutputTarget.h"
#include "foundation/TreskScriptLock.h"

class DragAndDropSourceDetails;
class TreskCustomComponent;
class TreskLuaManager;
class TreskModulator;
class TreskMidiMessage;
class TreskPanel;
struct lua_State;
namespace juce { class Component; class Graphics; class KeyPress; class MouseEvent; }

/** The register of a panel's script methods: the method tree saved with the
    panel (methods and nested groups), one TreskLuaMethod per method tree, the
    compiled-in templates and built-in utilities, and the lock and trace flag
    under which every call runs.

    Lookups and changes run on the message thread; whatever touches the Lua
    state (compiling, clearing globals, deleting methods) holds the lock. */
class TreskLuaMethodManager : public juce::ValueTree::Listener
{
public:
    /** Marks the owning panel changed (its methods or groups were edited). */
    void luaManagerChanged();

    explicit TreskLuaMethodManager (TreskLuaManager& owner);
    ~TreskLuaMethodManager() override;

    TreskLuaManager& getOwner() { return owner; }

    /** The lock every use of the panel's Lua state holds. */
    TreskScriptLock& getLock() noexcept { return methodLock; }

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

    /** The edits below change the methods tree without undo and mark the
        panel changed once when they changed anything (never while the panel
        restores), so no caller can leave an edit unsaved. */
    void removeMethod (const juce::Uuid& uuid);

    /** Removes the group's methods (those of its sub-groups too, deepest
        first), then the group. */
    void removeGroup (juce::ValueTree group);

    /** Gives a method of this tree the name (its luaMethodName); false for
        any other node. The caller checks the name. */
    bool renameMethod (juce::ValueTree method, const juce::String& newName);

    /** Gives a group of this tree the name; false for any other node. */
    bool renameGroup (juce::ValueTree group, const juce::String& newName);

    /** Reorders the top level of the tree: compare answers below 0 when its
        first node goes first. Nodes inside groups keep their order. */
    void sortTopLevel (const std::function<int (const juce::ValueTree&, const juce::ValueTree&)>& compare);

    /** The name a method whose code lives in the file at the path takes:
        the file's name without its last extension. "/" is the only
        separator, so a backslash is part of the name. Adding files names and
        checks names this one way. */
    static juce::String methodNameOfFile (const juce::String& path);

    //==========================================================================
    juce::String getDefaultMethodCode (const juce::String& name, const juce::String& linkedProperty);
    juce::String getTemplateForProperty (const juce::String& methodName, const juce::String& propertyName);
    juce::StringArray getTemplateList() const;
    static bool isValidMethodName (const juce::String& name);

    /** A name a new method may take: a Lua identifier that is no reserved word. */
    static bool isUsableMethodName (const juce::String& name);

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
    /** The error text of the last call that failed with full reporting. */
    juce::String getLastError() const;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    //==========================================================================
    /** How a failed call is reported: full (box, log, output and last error)
        or reduced (log and output only), for the paint and resize forms. */
    enum class Reporting { full, reduced };

    /** What a call answers when it does not run the script or the script
        fails. */
    template <typename Result>
    struct Fallbacks
    {
        Result disabled, notValid, error;
    };

    /** The one way a stored method runs. Under the lock: trace, the disabled
        and valid checks, then the method's function with the arguments pushed
        through luabind (pointers as references to the caller's object, class
        values as Lua-owned copies), run in protected mode. A bool Result means
        no script result (true once the script ran); an int is the script's
        number truncated toward zero, a double the number, a String the text.
        A failure of any kind disables the method, is reported and gives the
        error fallback; no exception leaves it. Defined in
        TreskLuaMethodCall.h. */
    template <typename Result, typename... Args>
    Result callMethod (TreskLuaMethod* method, const Fallbacks<Result>& fallbacks, Reporting reporting,
                       const Args&... args);

    // The forms without a script result: false only when the script failed.
    bool call (TreskLuaMethod* method);
    bool call (TreskLuaMethod* method, double number);
    bool call (TreskLuaMethod* method, int a, int b, int c);
    bool call (TreskLuaMethod* method, int a, int b);
    bool call (TreskLuaMethod* method, const juce::String& text, int kind);
    bool call (TreskLuaMethod* method, const juce::String& text);
    bool call (TreskLuaMethod* method, int kind, const juce::File& file);
    bool call (TreskLuaMethod* method, const juce::ValueTree& tree);
    bool call (TreskLuaMethod* method, const TreskMidiMessage& message);
    bool call (TreskLuaMethod* method, const TreskMidiMessage* message);
    bool call (TreskLuaMethod* method, juce::MidiBuffer& buffer);
    bool call (TreskLuaMethod* method, TreskModulator* modulator, int value);
    bool call (TreskLuaMethod* method, TreskModulator* modulator, double value, int source);
    bool call (TreskLuaMethod* method, TreskModulator* modulator, const juce::File& file);
    bool call (TreskLuaMethod* method, const juce::StringArray& files, int x, int y);
    bool call (TreskLuaMethod* method, const juce::StringArray& files);

    /** The resize form (canvas and viewport): reduced reporting. */
    bool call (TreskLuaMethod* method, TreskPanel* panel);

    /** The forms that answer the script's number truncated toward zero: 1
        while scripting is disabled; when the method is not valid the value
        passed (the caller's fallback for a message); 0 when the script
        fails. */
    int callWithResult (TreskLuaMethod* method, TreskModulator* modulator, int value);
    int callWithResult (TreskLuaMethod* method, TreskModulator* modulator, const TreskMidiMessage& message,
                        int fallback);

    /** The custom component's forms; they are defined with the component,
        whose class they hand to the script. A mouse event goes as a
        reference to the caller's, drag details and key presses as copies. */
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, const juce::MouseEvent& e);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, const juce::MouseEvent& e,
               float wheelDeltaX, float wheelDeltaY);
    /** The start of a drag: the script's details, else empty ones. */
    DragAndDropSourceDetails callForDragStart (TreskLuaMethod* method, TreskCustomComponent* component,
                                               const juce::MouseEvent& e);
    /** Whether a drag is of interest: the script's number truncated toward
        zero; -2 while scripting is disabled, -1 when the method is not
        valid, 0 when the script fails. */
    int callWithResult (TreskLuaMethod* method, TreskCustomComponent* component,
                        const DragAndDropSourceDetails& details);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, const DragAndDropSourceDetails& details);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, double value, bool sendChangeMessage);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component);
    /** The script's number; 0 when it does not run or fails. */
    double callForValue (TreskLuaMethod* method, TreskCustomComponent* component);
    /** The script's text; empty when it does not run or fails. */
    juce::String callForText (TreskLuaMethod* method, TreskCustomComponent* component);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, bool keyIsDown,
               juce::Component* originatingComponent);
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, const juce::KeyPress& key,
               juce::Component* originatingComponent);
    /** The paint form: reduced reporting. */
    bool call (TreskLuaMethod* method, TreskCustomComponent* component, juce::Graphics& g);

    /** The script editor whose output pane gets the error texts. */
    void setMethodEditor (TreskLuaOutputTarget* editor);
    TreskLuaOutputTarget* getMethodEditor() const;

    /** Appends the text to the script editor's output in red, on the message
        thread. Under the lock. */
    void writeErrorOutput (const juce::String& text);

    /** A test double: when set, a call that would run hands its method and
        arguments to it instead of Lua; for the forms with a result its
        answer, when a number, is the result (when void, the value passed). */
    std::function<juce::var (TreskLuaMethod*, const juce::Array<juce::var>&)> callObserver;

    /** The script debugger waits for a command around these two: while a wait
        is active, nothing on the message thread enters the Lua state. A call
        without a result made there meanwhile is held back and answers as if
        it ran (its arguments copied; modulators, panels and components
        followed weakly); a call with a result answers its disabled fallback.
        Once no wait is active the held calls run in order from the message
        loop; one whose method or object has gone is dropped. They nest;
        message thread only. */
    void beginDebuggerWait();
    void endDebuggerWait();
    bool isDebuggerPaused() const noexcept { return debuggerWaits.load() > 0; }

    /** A wait that can be told to end: the function ends it so that the
        script leaves the debugger (leaveDebuggerWaits). */
    void beginDebuggerWait (std::function<void()> leave);

    /** Tells every active wait to end, the script leaving the debugger, as
        before its state is deleted; the waits end once the message loop runs
        again. Message thread, or a thread that holds its lock. */
    void leaveDebuggerWaits();

    /** The result a wait told to end gives. */
    static constexpr int leaveWaitResult = 2;

    /** False where a call would not run the script now: on the message
        thread while a wait is active (the call is held), and on a thread that
        holds the message thread's lock (a plug-in host's call) while a script
        waits there, paused in the debugger or in a modal loop, holding the
        lock for as long as this thread keeps the message thread stopped. A
        lock held by another thread is waited for up to hostLockWaitMs. */
    bool canCallNow();

    static constexpr int hostLockWaitMs = 2000;

    /** True while a wait is active and this is the message thread: what
        reaches the state here now must keep out of it. */
    bool isPausedHere() const noexcept
    {
        return isDebuggerPaused() && juce::MessageManager::existsAndIsCurrentThread();
    }

    /** Keeps work to run, after what is held already, once no wait is
        active. Message thread only. */
    void runWhenResumed (std::function<void()> work);

    /** Repaints the component once no wait is active (once however often
        asked). Message thread only. */
    void repaintWhenResumed (juce::Component* component);

    int getNumHeldCalls() const noexcept { return (int) heldCalls.size(); }

    /** The most work held at once; past it the oldest is dropped. */
    static constexpr int maxHeldCalls = 4096;

private:
    enum class CallState { run, disabled, notValid };

    /** The lock of one call, which a failing call off the message thread
        releases before its report is posted. */
    class CallLock
    {
    public:
        /** Takes the lock, unless the calling thread entered it for this call already. */
        CallLock (TreskScriptLock& l, bool entered) : section (l) { if (! entered) section.enter(); }
        ~CallLock() { release(); }
        void release() { if (held) { held = false; section.exit(); } }

    private:
        TreskScriptLock& section;
        bool held = true;
        JUCE_DECLARE_NON_COPYABLE (CallLock)
    };

    /** The answer of a call made on the message thread while a wait is
        active; a call without a result is held back. Defined in
        TreskLuaMethodCall.h. */
    template <typename Result, typename... Args>
    Result holdCall (TreskLuaMethod* method, const Fallbacks<Result>& fallbacks, Reporting reporting,
                     const Args&... args);

    /** canCallNow for a thread that is not the message thread. */
    bool canCallNowOffMessageThread (juce::MessageManager* messageManager);

    /** Logs a call a host's thread may not make now (canCallNow). */
    static void refusedForHost();

    /** Pushes the error handler luabind's protected calls use
        (add_file_and_line) and gives its index, 0 when there is none (then
        nothing is pushed). The state keeps the handler, so a call makes
        nothing new for the collector. Under the lock. */
    int pushErrorHandler (lua_State* L);

    /** Runs the held work in order while no wait is active. */
    void runHeldCalls();

    class HeldCallRunner;

    /** Trace, then the disabled and valid checks. Under the lock. */
    CallState beginCall (TreskLuaMethod* method);

    /** Disables the method and reports the error; under the lock, which a
        call off the message thread has released when this returns. */
    void callFailed (TreskLuaMethod* method, const juce::String& errorText, Reporting reporting,
                     CallLock& heldLock);

    /** The error value on top of the stack as text: empty unless a string or
        a number. */
    static juce::String errorValueText (lua_State* L);
    juce::String getTemplateCode (const juce::XmlElement& element, const juce::String& methodName) const;
    const juce::XmlElement* getUtility (int index) const;
    void restoreGroup (const juce::ValueTree& saved, const juce::Uuid& parentUuid);
    void restoreGroupMethods (const juce::ValueTree& saved);
    void restoreMethod (const juce::ValueTree& saved, const juce::Uuid& groupUuid);
    void removeMethodObject (TreskLuaMethod* method);

    /** Deletes a method object taken out of the tree; one that a call on the
        message thread is inside (a script paused in the debugger, a modal
        box) is kept until that call has returned. Under the lock. */
    void deleteMethodObject (TreskLuaMethod* method);

    /** Marks a call on the message thread for deleteMethodObject. */
    class RunningCall;
    void removeGroupMethods (const juce::ValueTree& group);
    TreskLuaMethod* findMethodOfTree (const juce::ValueTree& tree) const;
    bool isBelowRoot (const juce::ValueTree& node) const;
    bool renameNode (juce::ValueTree node, const juce::Identifier& type, const juce::Identifier& nameProperty,
                     const juce::String& newName);

    TreskScriptLock methodLock { TreskScriptLock::marksRuns };
    lua_State* handlerState = nullptr;   // where handlerReference is, under the lock
    int handlerReference = 0;            // the error handler in the registry; 0 for none
    std::atomic<bool> traceCalls { false };
    std::atomic<int> debuggerWaits { 0 };
    std::vector<std::function<void()>> waitLeavers;   // message thread, innermost last
    juce::String lastError;
    juce::ValueTree methodsTree;
    juce::OwnedArray<TreskLuaMethod> methods;
    std::vector<TreskLuaMethod*> runningMethods;      // message thread or its lock's holder, one entry per call (kept storage)
    juce::OwnedArray<TreskLuaMethod> removedWhileRunning;
    TreskLuaManager& owner;
    juce::XmlElement templates { "methods" };
    juce::XmlElement* utilityElement = nullptr;
    std::unique_ptr<TreskLuaMethod> placeholderMethod;
    juce::Array<juce::ValueTree> refusedSources;
    juce::WeakReference<TreskLuaOutputTarget> methodEditor;

    std::deque<std::function<void()>> heldCalls;
    juce::Array<juce::Component::SafePointer<juce::Component>> heldRepaints;
    std::unique_ptr<HeldCallRunner> heldCallRunner;
    bool runningHeldCalls = false;
    bool droppedHeldCalls = false;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodManager)
};
