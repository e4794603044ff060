#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>

#include "lua/TreskLuaCodeSource.h"

namespace luabind { namespace adl { class object; } }

class TreskLuaMethodManager;
struct lua_State;

/** One stored script method: its `luaMethod` tree, the Lua function its code
    defines under the method's name, its valid flag and its compile report.

    Everything that touches the Lua state (compiling, clearing the global,
    releasing the function) holds the method manager's lock. */
class TreskLuaMethod : public juce::ValueTree::Listener
{
public:
    /** A method of the manager's tree: compiles its code at once. */
    TreskLuaMethod (TreskLuaMethodManager& owner, const juce::ValueTree& methodTree);

    /** The manager's placeholder: an empty tree, nothing compiled. */
    explicit TreskLuaMethod (TreskLuaMethodManager& owner);

    /** Leaves the Lua global defined. Runs under the manager's lock. */
    ~TreskLuaMethod() override;

    juce::String getName() const;
    juce::Uuid getUuid() const;
    bool isSourceFile() const;
    juce::File getSourceFile() const;

    /** The code: the source file's text, the stored code, or the default code
        for the method's name and linked property. */
    juce::String getCode() const;

    /** Runs the code in the panel's state and takes the global of the
        method's name; rewrites the compile report. Refused on the message
        thread while the script debugger waits: the report says so and the
        method keeps its state (a new method compiles once the wait is over). */
    bool compile (const juce::String& code);

    /** Stores the code editor's text (in the file or the tree) and marks it
        saved, then compiles it or notes the time of the save in the report.
        False when nothing was stored (no editor, the file not written); the
        report then says why. */
    bool saveCode (bool recompile);

    /** True when the code compiled and no call failed since; any thread. */
    bool isValid() const noexcept { return valid.load(); }
    void setValid (bool isValid);

    /** Marks the method invalid from any thread: the flag at once, the tree
        on the message thread (posted when called from another thread). */
    void invalidate();

    /** The name as calls report it: a copy kept under the manager's lock, so
        that calls on other threads need not read the tree. */
    juce::String getCallName() const;

    void setCodeEditor (TreskLuaCodeSource* editor);
    TreskLuaCodeSource* getCodeEditor() const { return codeEditor.get(); }

    const juce::AttributedString& getCompileReport() const { return compileReport; }

    /** The function taken at the last successful compile; null after removal. */
    luabind::adl::object* getFunctionReference() const { return functionReference.get(); }

    lua_State* getLuaState() const;

    /** Invalid, global of the name set to nil, weak references cleared, the
        function released. */
    void removeFromLuaState();

    juce::ValueTree& getMethodTree() { return methodTree; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    void resetFunctionReference();
    void setReportFont (float height);

    juce::Font reportFont;
    std::unique_ptr<luabind::adl::object> functionReference;
    std::atomic<bool> valid { false };
    juce::ValueTree methodTree;
    TreskLuaMethodManager& owner;
    juce::WeakReference<TreskLuaCodeSource> codeEditor;
    juce::AttributedString compileReport;
    juce::String callName;
    juce::WeakReference<TreskLuaMethod> selfReference;   // made here, copied by other threads

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethod)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethod)
};
