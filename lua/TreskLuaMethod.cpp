/*
 * Ties one script method's saved tree to the Lua function that its code defines. The code comes
 * from the tree, a source file or a default; compile runs it through the engine and then keeps a
 * reference to the global that bears the method's name. Whether that worked is held twice, as a
 * flag and as a tree property, and the tree listener keeps the flag in step. Work on the Lua state
 * and on callName holds the script lock, and callbacks that run later reach the method through a
 * weak reference.
 */
#include "lua/TreskLuaMethod.h"

extern "C"
{
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "panel/TreskPanel.h"

namespace
{
    const juce::Colour reportBlack (0xff000000);
    const juce::Colour reportRed (0xff8b0000);

    /** The code with CR LF line ends, written in one step; the folder is
        made first when missing. */
    bool writeSourceFile (const juce::File& file, const juce::String& text)
    {
        // An empty path is turned away first: getSourceFile returns an empty file for a refused
        // source.
        if (file.getFullPathName().isEmpty() || file.getParentDirectory().createDirectory().failed())
            return false;

        // Everything goes to LF first so that an existing CR LF isn't doubled: "a\r\nb\nc" becomes
        // "a\nb\nc" and then "a\r\nb\r\nc".
        const auto code = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
        return TreskFiles::replaceWithData (file, code.toRawUTF8(), code.getNumBytesAsUTF8());
    }

    // The method's global is read and cleared raw: a metatable on the
    // globals (a "strict globals" script's) never runs outside a protected call.
    luabind::object rawGlobal (lua_State* L, const juce::String& name)
    {
        lua_pushlstring (L, name.toRawUTF8(), name.getNumBytesAsUTF8());
        lua_rawget (L, LUA_GLOBALSINDEX);
        // The object takes its own reference to the value, so the stack entry can be popped. A
        // global that doesn't exist gives an object holding nil.
        luabind::object value (luabind::from_stack (L, -1));
        lua_pop (L, 1);
        return value;
    }

    void clearRawGlobal (lua_State* L, const juce::String& name)
    {
        // Key, then value: lua_rawset pops both, and a nil value removes the entry.
        lua_pushlstring (L, name.toRawUTF8(), name.getNumBytesAsUTF8());
        lua_pushnil (L);
        lua_rawset (L, LUA_GLOBALSINDEX);
    }

    /** The installed typeface names, read once. */
    const juce::StringArray& systemFontNames()
    {
        static const juce::StringArray names = juce::Font::findAllTypefaceNames();
        return names;
    }
}

TreskLuaMethod::TreskLuaMethod (TreskLuaMethodManager& o, const juce::ValueTree& tree)
    : methodTree (tree), owner (o)
{
    // Set before the callbacks that copy it are made. They test it when they run, since the method
    // may have been deleted by then.
    selfReference = this;
    callName = getName();
    // Must exist before the compile, which stores the function only when there is an object to
    // hold it.
    functionReference = std::make_unique<luabind::object>();
    setReportFont (16.0f);
    compile (getCode());

    // Made while the script debugger waits: compiled once it has gone on.
    if (owner.isPausedHere())
        owner.runWhenResumed ([self = selfReference]
        {
            if (auto* m = self.get())
                m->compile (m->getCode());
        });

    // Added after the compile, so the valid property written there isn't reported back to this
    // object.
    methodTree.addListener (this);
}

// Starts from a new, empty tree and compiles nothing.
TreskLuaMethod::TreskLuaMethod (TreskLuaMethodManager& o)
    : methodTree (TreskIds::luaMethod), owner (o)
{
    selfReference = this;
    methodTree.addListener (this);
    setReportFont (10.0f);
}

TreskLuaMethod::~TreskLuaMethod()
{
    // The listener goes first, so no tree change reaches a half-destroyed method. Clearing the
    // master reference then makes waiting callbacks find null.
    methodTree.removeListener (this);
    masterReference.clear();
    resetFunctionReference();
}

void TreskLuaMethod::setReportFont (float height)
{
    const auto& names = systemFontNames();
    const auto typeface = names.contains ("Courier New") ? juce::String ("Courier New")
                                                         : juce::Font::getDefaultMonospacedFontName();
    reportFont = juce::Font (typeface, height, juce::Font::plain);
}

void TreskLuaMethod::resetFunctionReference()
{
    // Already null after removeFromLuaState, in which case the lock isn't needed.
    if (functionReference == nullptr)
        return;

    // Destroying a luabind object releases its entry in the Lua registry, which is a use of the
    // state like any other.
    const TreskScriptLock::ScopedLockType sl (owner.getLock());
    functionReference.reset();
}

//==============================================================================
juce::String TreskLuaMethod::getName() const
{
    return methodTree.getProperty (TreskIds::luaMethodName).toString();
}

juce::Uuid TreskLuaMethod::getUuid() const
{
    return juce::Uuid (methodTree.getProperty (TreskIds::uuid).toString());
}

bool TreskLuaMethod::isSourceFile() const
{
    // Only the value 1 means a source file; for anything else the code is kept in the tree.
    return TreskNumbers::toInt (methodTree.getProperty (TreskIds::luaMethodSource), 0) == 1;
}

juce::File TreskLuaMethod::getSourceFile() const
{
    // The empty file makes getCode return no code and writeSourceFile fail, so a refused path is
    // neither read nor written.
    if (owner.isSourceRefused (methodTree))
        return {};

    return owner.getOwner().getPanel().getLuaMethodSourceFile (methodTree);
}

juce::String TreskLuaMethod::getCode() const
{
    if (isSourceFile())
    {
        const auto file = getSourceFile();
        juce::MemoryBlock bytes;
        // The size is tested before loading, so an oversized file is never read into memory. A
        // missing, oversized or unreadable file gives empty code; the default code below is only
        // for methods kept in the tree.
        if (! file.existsAsFile() || (juce::uint64) file.getSize() > TreskFileLimits::maxFileSize || ! file.loadFileAsData (bytes))
            return {};

        return TreskText::fromUtf8 (bytes.getData(), bytes.getSize());
    }

    const auto code = methodTree.getProperty (TreskIds::luaMethodCode).toString();
    if (code.isNotEmpty())
        return code;

    // Reached when the tree holds no code; the default depends on the name and the linked
    // property.
    return owner.getDefaultMethodCode (getName(), methodTree.getProperty (TreskIds::luaMethodLinkedProperty).toString());
}

lua_State* TreskLuaMethod::getLuaState() const
{
    return owner.getOwner().getLuaState();
}

//==============================================================================
bool TreskLuaMethod::compile (const juce::String& code)
{
    const auto name = getName();

    compileReport.clear();
    compileReport.append ("Compile: " + name + " - ", reportFont, reportBlack);

    // Neither this return nor the paused one changes the valid flag or the stored function.
    if (owner.isLuaDisabled())
    {
        compileReport.append ("FAILED lua is disabled\n", reportFont.boldened(), reportRed);
        return false;
    }

    // The state is the paused script's; the method stays as it was.
    if (owner.isPausedHere())
    {
        compileReport.append ("FAILED\n", reportFont.boldened(), reportRed);
        compileReport.append (juce::String (TreskLuaManager::pausedRefusal) + "\n", reportFont, reportRed);
        return false;
    }

    auto& lua = owner.getOwner();
    bool ok = false;
    {
        // Held over both the run and the read of the global, so no other thread can replace the
        // global between the two.
        const TreskScriptLock::ScopedLockType sl (owner.getLock());
        ok = lua.runCode (code, name);

        // A method without a name is still run, but there is no global to fetch for it.
        if (ok && name.isNotEmpty() && lua.getLuaState() != nullptr && functionReference != nullptr)
        {
            // The read and the assignment happen outside any protected call, so a Lua error here
            // reaches the panic handler, which throws.
            try
            {
                *functionReference = rawGlobal (lua.getLuaState(), name);
            }
            catch (const TreskLuaPanic&)
            {
                ok = false;   // logged by the panic handler
            }
        }
    }

    if (ok)
    {
        compileReport.append ("OK\n", reportFont.boldened(), reportBlack);
        // Called after the lock above is released, because writing the property calls the tree's
        // listeners.
        setValid (true);
        return true;
    }

    compileReport.append ("FAILED\n", reportFont.boldened(), reportRed);
    compileReport.append (lua.getLastError() + "\n", reportFont, reportRed);
    // When the run itself failed, the function from an earlier compile is still stored; only the
    // flag tells that the method isn't valid.
    setValid (false);
    return false;
}

bool TreskLuaMethod::saveCode (bool recompile)
{
    auto* editor = codeEditor.get();
    if (editor == nullptr)
        return false;

    const auto text = editor->getDocument().getAllContent();

    if (isSourceFile())
    {
        // Asked separately because getSourceFile gives just an empty file for a refusal, and the
        // messages below must name the real reason.
        const bool refused = owner.isSourceRefused (methodTree);
        const auto file = getSourceFile();

        if (refused || ! writeSourceFile (file, text))
        {
            const auto reason = refused ? juce::String ("its source path was refused when the panel was loaded")
                                        : "can't write " + file.getFullPathName();
            TreskLog::log ("TreskLuaMethod::saveCode " + reason, TreskLog::Warn);
            TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Can't save method",
                                                     refused ? "The method's source path was refused: " + getName()
                                                             : "I can't write to the specified file: " + file.getFullPathName(),
                                                     "OK");
            compileReport.clear();
            compileReport.append (getName() + " was not saved: " + reason + "\n", reportFont, juce::Colour (0xffff0000));
            return false;   // the document keeps its unsaved changes
        }
    }
    else
    {
        // No undo manager is passed, so saving isn't an undo step of the tree.
        methodTree.setProperty (TreskIds::luaMethodCode, text, nullptr);
    }

    // Reached only once the text is stored, so a failed save never marks the document as
    // unchanged.
    editor->getDocument().setSavePoint();

    if (recompile)
    {
        // Reads the code back from where it was saved, so saving an empty text in the tree
        // compiles the default code. The result says that the save worked; a failed compile shows
        // only in the report and the valid flag.
        compile (getCode());
        return true;
    }

    compileReport.clear();
    compileReport.append (juce::Time::getCurrentTime().formatted (getName() + " saved at %m/%d/%y %H:%M:%S\n"),
                          reportFont, reportBlack);
    return true;
}

void TreskLuaMethod::setValid (bool isValid)
{
    // The flag is set before the property, so listeners called by the property change already see
    // the new value.
    valid.store (isValid);
    methodTree.setProperty (TreskIds::luaMethodValid, isValid, nullptr);
}

void TreskLuaMethod::invalidate()
{
    // Takes effect at once for other threads; the tree property is changed on the message thread
    // only, directly or through the callback below.
    valid.store (false);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        methodTree.setProperty (TreskIds::luaMethodValid, false, nullptr);
        return;
    }

    // The flag, not false: a compile may have made the method valid again
    // before this reaches the message thread.
    juce::MessageManager::callAsync ([self = selfReference]
    {
        if (auto* m = self.get())
            m->methodTree.setProperty (TreskIds::luaMethodValid, m->valid.load(), nullptr);
    });
}

juce::String TreskLuaMethod::getCallName() const
{
    // A copy of the name guarded by the script lock, so a thread other than the message thread can
    // read it without touching the tree.
    const TreskScriptLock::ScopedLockType sl (owner.getLock());
    return callName;
}

void TreskLuaMethod::setCodeEditor (TreskLuaCodeSource* editor)
{
    codeEditor = editor;
}

void TreskLuaMethod::removeFromLuaState()
{
    // Held to the end, so no script can run between marking the method invalid and dropping its
    // function.
    const TreskScriptLock::ScopedLockType sl (owner.getLock());
    valid.store (false);
    methodTree.setProperty (TreskIds::luaMethodValid, false, nullptr);

    auto* L = getLuaState();
    // An object that was never assigned has no interpreter, so a method that never stored a
    // compile result leaves the globals alone.
    if (L != nullptr && functionReference != nullptr && functionReference->interpreter() != nullptr)
    {
        try
        {
            clearRawGlobal (L, getName());
        }
        catch (const TreskLuaPanic&)
        {
            // logged by the panic handler; the method goes all the same
        }
    }

    // From here on tree changes and waiting callbacks no longer reach the method, and the
    // destructor finds no function left to release.
    methodTree.removeListener (this);
    masterReference.clear();
    functionReference.reset();
}

void TreskLuaMethod::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears of changes in child trees, which don't concern the method.
    if (tree != methodTree)
        return;

    // Brings a change made directly in the tree into the flag; after setValid it only stores the
    // same value again.
    if (property == TreskIds::luaMethodValid)
        valid.store ((bool) tree.getProperty (TreskIds::luaMethodValid));
    else if (property == TreskIds::luaMethodName)
    {
        {
            // The inner block releases the lock before the editor is refreshed.
            const TreskScriptLock::ScopedLockType sl (owner.getLock());
            callName = getName();
        }

        if (auto* editor = codeEditor.get())
            editor->triggerRefresh();
    }
}
