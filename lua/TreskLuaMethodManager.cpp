#include "lua/TreskLuaMethodManager.h"

#include "lua/TreskLuaMethodCall.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodMover.h"
#include "lua/TreskLuaRunWatch.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"

#include "BuiltInResources.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include <luabind/error.hpp>

#include <algorithm>

/** Runs the held calls from the message loop once a wait has ended. */
class TreskLuaMethodManager::HeldCallRunner : public juce::AsyncUpdater
{
public:
    explicit HeldCallRunner (TreskLuaMethodManager& m) : manager (m) {}
    ~HeldCallRunner() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { manager.runHeldCalls(); }

private:
    TreskLuaMethodManager& manager;
};

TreskLuaMethodManager::TreskLuaMethodManager (TreskLuaManager& o)
    : methodsTree (TreskIds::luaManagerMethods), owner (o)
{
    heldCallRunner = std::make_unique<HeldCallRunner> (*this);
    placeholderMethod = std::make_unique<TreskLuaMethod> (*this);

    if (auto xml = juce::parseXML (juce::String::fromUTF8 (BuiltInResources::TreskLuaMethodTemplates_xml,
                                                           BuiltInResources::TreskLuaMethodTemplates_xmlSize)))
        templates = *xml;

    utilityElement = templates.getChildByName ("utilityMethods");
    methodsTree.addListener (this);
}

TreskLuaMethodManager::~TreskLuaMethodManager()
{
    methodsTree.removeListener (this);
    heldCallRunner.reset();
    heldCalls.clear();
    placeholderMethod.reset();

    const TreskScriptLock::ScopedLockType sl (methodLock);
    methods.clear();
    removedWhileRunning.clear();
}

bool TreskLuaMethodManager::isLuaDisabled() const
{
    return owner.isLuaDisabled();
}

void TreskLuaMethodManager::luaManagerChanged()
{
    owner.getPanel().luaManagerChanged();
}

//==============================================================================
TreskLuaMethod* TreskLuaMethodManager::getMethod (const juce::String& name) const
{
    for (auto* m : methods)
        if (m->getName() == name)
            return m;

    return nullptr;
}

TreskLuaMethod* TreskLuaMethodManager::getMethodByUuid (const juce::Uuid& uuid) const
{
    for (auto* m : methods)
        if (m->getUuid() == uuid)
            return m;

    return nullptr;
}

juce::StringArray TreskLuaMethodManager::getMethodNames() const
{
    juce::StringArray names;
    for (auto* m : methods)
        names.add (m->getName());
    return names;
}

juce::ValueTree TreskLuaMethodManager::getGroupByName (const juce::String& name) const
{
    for (const auto& child : methodsTree)
        if (child.hasType (TreskIds::luaMethodGroup) && child.getProperty (TreskIds::name).toString() == name)
            return child;

    return {};
}

namespace
{
    juce::ValueTree findGroupBelow (const juce::ValueTree& group, const juce::String& uuid)
    {
        for (const auto& child : group)
        {
            if (! child.hasType (TreskIds::luaMethodGroup))
                continue;

            if (child.getProperty (TreskIds::uuid).toString() == uuid)
                return child;

            if (auto found = findGroupBelow (child, uuid); found.isValid())
                return found;
        }

        return {};
    }

    juce::String uuidText (const juce::Uuid& uuid)
    {
        return (uuid.isNull() ? juce::Uuid() : uuid).toString();
    }

    /** The method name a file path gives: the file name without its last
        extension; either separator counts. */
    juce::String methodNameFromPath (const juce::String& path)
    {
        const auto b = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
        const auto d = path.lastIndexOfChar ('.');
        return b + 1 < d ? path.substring (b + 1, d) : path.substring (b + 1);
    }
}

juce::ValueTree TreskLuaMethodManager::getGroupByUuid (const juce::Uuid& uuid) const
{
    const auto text = uuid.toString();

    for (const auto& child : methodsTree)
        if (child.getProperty (TreskIds::uuid).toString() == text)
            return child;

    for (const auto& child : methodsTree)
        if (child.hasType (TreskIds::luaMethodGroup))
            if (auto found = findGroupBelow (child, text); found.isValid())
                return found;

    return {};
}

//==============================================================================
void TreskLuaMethodManager::addMethod (juce::ValueTree group, const juce::String& name, const juce::String& code,
                                       const juce::String& linkedProperty, const juce::Uuid& uuid, bool replaceExisting)
{
    auto parent = group.isValid() ? group : methodsTree;

    if (replaceExisting)
    {
        const auto text = uuid.toString();
        for (int i = 0; i < parent.getNumChildren(); ++i)
        {
            if (parent.getChild (i).getProperty (TreskIds::uuid).toString() == text)
            {
                parent.removeChild (i, nullptr);
                break;
            }
        }
    }

    juce::ValueTree method (TreskIds::luaMethod);
    method.setProperty (TreskIds::luaMethodName, name, nullptr);
    method.setProperty (TreskIds::luaMethodCode, code.isNotEmpty() ? code : getDefaultMethodCode (name, linkedProperty), nullptr);
    method.setProperty (TreskIds::luaMethodLinkedProperty, linkedProperty, nullptr);
    method.setProperty (TreskIds::luaMethodSource, 0, nullptr);
    method.setProperty (TreskIds::uuid, uuidText (uuid), nullptr);

    parent.appendChild (method, nullptr);
    luaManagerChanged();
}

void TreskLuaMethodManager::addMethodFromFile (juce::ValueTree group, const juce::String& path, const juce::Uuid& uuid)
{
    juce::ValueTree method (TreskIds::luaMethod);
    method.setProperty (TreskIds::luaMethodName, methodNameOfFile (path), nullptr);

    auto sourcePath = path;
    const auto luaFolder = TreskFiles::childOf (owner.getPanel().getPanelDirectory(), "lua");

    if (path.startsWithChar ('/') && luaFolder.isDirectory() && juce::File (path).isAChildOf (luaFolder))
        sourcePath = juce::File (path).getRelativePathFrom (luaFolder);

    method.setProperty (TreskIds::luaMethodSourcePath, sourcePath, nullptr);
    method.setProperty (TreskIds::luaMethodSource, 1, nullptr);
    method.setProperty (TreskIds::uuid, uuidText (uuid), nullptr);

    (group.isValid() ? group : methodsTree).appendChild (method, nullptr);
    luaManagerChanged();
}

void TreskLuaMethodManager::addGroup (const juce::String& name, const juce::Uuid& parentUuid, const juce::Uuid& uuid)
{
    auto parent = methodsTree;

    if (! parentUuid.isNull())
    {
        parent = getGroupByUuid (parentUuid);

        if (! parent.isValid())
        {
            luaManagerChanged();
            return;
        }
    }

    juce::ValueTree group (TreskIds::luaMethodGroup);
    group.setProperty (TreskIds::name, name, nullptr);
    group.setProperty (TreskIds::uuid, uuidText (uuid), nullptr);
    parent.appendChild (group, nullptr);
    luaManagerChanged();
}

bool TreskLuaMethodManager::addBuiltInGroup()
{
    if (getGroupByName ("Built-In").isValid())
        return false;

    addGroup ("Built-In", juce::Uuid::null(), juce::Uuid());
    return true;
}

void TreskLuaMethodManager::removeMethod (const juce::Uuid& uuid)
{
    if (auto* method = getMethodByUuid (uuid))
    {
        removeMethodObject (method);
        luaManagerChanged();
    }
}

void TreskLuaMethodManager::removeMethodObject (TreskLuaMethod* method)
{
    auto tree = method->getMethodTree();
    auto parent = tree.getParent();

    method->removeFromLuaState();
    parent.removeChild (tree, nullptr);

    const TreskScriptLock::ScopedLockType sl (methodLock);
    deleteMethodObject (method);
}

void TreskLuaMethodManager::deleteMethodObject (TreskLuaMethod* method)
{
    if (! methods.contains (method))
        return;

    if (std::find (runningMethods.begin(), runningMethods.end(), method) != runningMethods.end())
        removedWhileRunning.add (methods.removeAndReturn (methods.indexOf (method)));
    else
        methods.removeObject (method);
}

void TreskLuaMethodManager::removeGroup (juce::ValueTree group)
{
    if (! group.hasType (TreskIds::luaMethodGroup) || ! isBelowRoot (group))
        return;

    removeGroupMethods (group);
    group.getParent().removeChild (group, nullptr);
    luaManagerChanged();
}

bool TreskLuaMethodManager::renameMethod (juce::ValueTree method, const juce::String& newName)
{
    return renameNode (method, TreskIds::luaMethod, TreskIds::luaMethodName, newName);
}

bool TreskLuaMethodManager::renameGroup (juce::ValueTree group, const juce::String& newName)
{
    return renameNode (group, TreskIds::luaMethodGroup, TreskIds::name, newName);
}

bool TreskLuaMethodManager::renameNode (juce::ValueTree node, const juce::Identifier& type,
                                        const juce::Identifier& nameProperty, const juce::String& newName)
{
    if (! node.hasType (type) || ! isBelowRoot (node))
        return false;

    if (node.getProperty (nameProperty).toString() != newName)
    {
        node.setProperty (nameProperty, newName, nullptr);
        luaManagerChanged();
    }

    return true;
}

void TreskLuaMethodManager::sortTopLevel (const std::function<int (const juce::ValueTree&, const juce::ValueTree&)>& compare)
{
    struct Order
    {
        const std::function<int (const juce::ValueTree&, const juce::ValueTree&)>& compare;
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const { return compare (a, b); }
    };

    juce::Array<juce::ValueTree> before;
    for (const auto& child : methodsTree)
        before.add (child);

    Order order { compare };
    methodsTree.sort (order, nullptr, false);

    for (int i = 0; i < before.size(); ++i)
    {
        if (methodsTree.getChild (i) != before.getReference (i))
        {
            luaManagerChanged();
            return;
        }
    }
}

juce::String TreskLuaMethodManager::methodNameOfFile (const juce::String& path)
{
    // The last extension only; a name that is all extension keeps it.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

bool TreskLuaMethodManager::isBelowRoot (const juce::ValueTree& node) const
{
    return node.isValid() && node.isAChildOf (methodsTree);
}

void TreskLuaMethodManager::removeGroupMethods (const juce::ValueTree& group)
{
    for (int i = group.getNumChildren(); --i >= 0;)
    {
        const auto child = group.getChild (i);

        if (child.hasType (TreskIds::luaMethodGroup))
            removeGroupMethods (child);
        else if (child.hasType (TreskIds::luaMethod))
            if (auto* method = findMethodOfTree (child))
                removeMethodObject (method);
    }
}

TreskLuaMethod* TreskLuaMethodManager::findMethodOfTree (const juce::ValueTree& tree) const
{
    for (auto* m : methods)
        if (m->getMethodTree() == tree)
            return m;

    return nullptr;
}

//==============================================================================
void TreskLuaMethodManager::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A moved method keeps its object.
    if (child.hasType (TreskIds::luaMethod) && ! TreskLuaMethodMover::isMoving (child))
        methods.add (new TreskLuaMethod (*this, child));
}

void TreskLuaMethodManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (! child.hasType (TreskIds::luaMethod) || TreskLuaMethodMover::isMoving (child))
        return;

    // The object of this very tree: two trees may carry the same uuid.
    if (auto* method = findMethodOfTree (child))
    {
        const TreskScriptLock::ScopedLockType sl (methodLock);
        deleteMethodObject (method);
    }

    refusedSources.removeAllInstancesOf (child);
}

bool TreskLuaMethodManager::isSourceRefused (const juce::ValueTree& methodTree) const
{
    return refusedSources.contains (methodTree);
}

//==============================================================================
juce::String TreskLuaMethodManager::getDefaultMethodCode (const juce::String& name, const juce::String& linkedProperty)
{
    if (linkedProperty.isNotEmpty() && linkedProperty != "-- None")
        return getTemplateForProperty (name, linkedProperty);

    return "function " + name + "()\n\t-- Your method code here\nend";
}

juce::String TreskLuaMethodManager::getTemplateForProperty (const juce::String& methodName, const juce::String& propertyName)
{
    for (auto* element : templates.getChildWithTagNameIterator ("luaMethod"))
    {
        juce::StringArray tokens;
        tokens.addTokens (element->getStringAttribute ("name"), ",", "\"'");

        if (tokens.contains (propertyName))
            return getTemplateCode (*element, methodName);
    }

    TreskLog::log ("TreskLuaMethodManager::getTemplateForProperty failed to find template for this method \""
                       + methodName + "\" propertyName \"" + propertyName + "\"",
                   TreskLog::Error);
    return {};
}

namespace
{
    juce::String namedResourceText (const juce::String& name)
    {
        int size = 0;
        auto* data = BuiltInResources::getNamedResource (name.toRawUTF8(), size);
        return data != nullptr ? juce::String::fromUTF8 (data) : juce::String();
    }
}

juce::String TreskLuaMethodManager::getTemplateCode (const juce::XmlElement& element, const juce::String& methodName) const
{
    juce::String code;

    if (element.hasAttribute ("resource"))
    {
        code = namedResourceText (element.getStringAttribute ("resource"));
    }
    else
    {
        juce::StringArray lines;
        lines.addTokens (element.getAllSubText(), "\n", {});

        for (auto& line : lines)
            code << line.trim() << "\n";
    }

    return code.replace ("__method_name", methodName).trim();
}

juce::StringArray TreskLuaMethodManager::getTemplateList() const
{
    juce::StringArray list ("-- None");

    for (auto* element : templates.getChildWithTagNameIterator ("luaMethod"))
        list.add (element->getStringAttribute ("name"));

    return list;
}

bool TreskLuaMethodManager::isValidMethodName (const juce::String& name)
{
    if (juce::CharacterFunctions::isDigit (name[0]))
        return false;

    return name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

bool TreskLuaMethodManager::isUsableMethodName (const juce::String& name)
{
    static const juce::StringArray reserved { "and", "break", "do", "else", "elseif", "end", "false", "for",
                                              "function", "if", "in", "local", "nil", "not", "or", "repeat",
                                              "return", "then", "true", "until", "while" };

    return name.isNotEmpty() && isValidMethodName (name) && ! reserved.contains (name);
}

//==============================================================================
const juce::XmlElement* TreskLuaMethodManager::getUtility (int index) const
{
    if (utilityElement == nullptr)
        return nullptr;

    auto* element = utilityElement->getChildElement (index);
    return element != nullptr && element->hasTagName ("utility") ? element : nullptr;
}

int TreskLuaMethodManager::getNumUtilities() const
{
    return utilityElement != nullptr ? utilityElement->getNumChildElements() : 0;
}

juce::String TreskLuaMethodManager::getUtilityName (int index) const
{
    auto* utility = getUtility (index);
    return utility != nullptr ? utility->getStringAttribute ("name") : juce::String ("UNKNOWN");
}

juce::String TreskLuaMethodManager::getUtilityUuid (int index) const
{
    auto* utility = getUtility (index);
    return utility != nullptr ? utility->getStringAttribute ("uuid") : juce::String();
}

bool TreskLuaMethodManager::isUtilityAlwaysUpdate (int index) const
{
    auto* utility = getUtility (index);
    return utility != nullptr && utility->getBoolAttribute ("alwaysUpdate", false);
}

juce::String TreskLuaMethodManager::getUtilityCode (int index) const
{
    auto* utility = getUtility (index);

    if (utility == nullptr)
        return "-- No code for utility index " + juce::String (index);

    if (utility->hasAttribute ("resource"))
        return namedResourceText (utility->getStringAttribute ("resource"));

    return utility->getAllSubText();
}

void TreskLuaMethodManager::restoreUtilityMethods()
{
    const auto count = getNumUtilities();
    if (count == 0)
        return;

    addBuiltInGroup();

    for (int i = 0; i < count; ++i)
        addMethod (getGroupByName ("Built-In"), getUtilityName (i), getUtilityCode (i).trim(), {},
                   juce::Uuid (getUtilityUuid (i)), isUtilityAlwaysUpdate (i));
}

//==============================================================================
void TreskLuaMethodManager::restoreState (const juce::ValueTree& saved)
{
    for (const auto& child : saved)
        if (child.hasType (TreskIds::luaMethodGroup))
            restoreGroup (child, juce::Uuid::null());

    for (const auto& child : saved)
    {
        if (child.hasType (TreskIds::luaMethod))
            restoreMethod (child, juce::Uuid::null());
        else if (child.hasType (TreskIds::luaMethodGroup))
            restoreGroupMethods (child);
    }
}

void TreskLuaMethodManager::restoreGroup (const juce::ValueTree& saved, const juce::Uuid& parentUuid)
{
    const juce::Uuid uuid (saved.getProperty (TreskIds::uuid).toString());
    addGroup (saved.getProperty (TreskIds::name).toString(), parentUuid, uuid);

    for (const auto& child : saved)
        if (child.hasType (TreskIds::luaMethodGroup))
            restoreGroup (child, uuid);
}

void TreskLuaMethodManager::restoreGroupMethods (const juce::ValueTree& saved)
{
    const juce::Uuid uuid (saved.getProperty (TreskIds::uuid).toString());

    for (const auto& child : saved)
    {
        if (child.hasType (TreskIds::luaMethodGroup))
            restoreGroupMethods (child);
        else if (child.hasType (TreskIds::luaMethod))
            restoreMethod (child, uuid);
    }
}

void TreskLuaMethodManager::restoreMethod (const juce::ValueTree& saved, const juce::Uuid& groupUuid)
{
    auto group = groupUuid.isNull() ? juce::ValueTree() : getGroupByUuid (groupUuid);
    const juce::Uuid uuid (saved.getProperty (TreskIds::uuid).toString());

    if (TreskNumbers::toInt (saved.getProperty (TreskIds::luaMethodSource), 0) != 1)
    {
        addMethod (group, saved.getProperty (TreskIds::luaMethodName).toString(),
                   saved.getProperty (TreskIds::luaMethodCode).toString(),
                   saved.getProperty (TreskIds::luaMethodLinkedProperty).toString(), uuid, false);
        return;
    }

    // A file is followed only inside the panel's "lua" folder.
    const auto path = saved.getProperty (TreskIds::luaMethodSourcePath).toString();
    const auto file = TreskPanelResource::isConfinedSourceText (path)
                          ? owner.getPanel().getLuaMethodSourceFile (saved) : juce::File();

    if (file.getFullPathName().isNotEmpty())
    {
        addMethodFromFile (group, file.getFullPathName(), uuid);
        return;
    }

    if (! TreskPanelResource::isConfinedSourceText (path))
        TreskLog::log ("TreskLuaMethodManager::restoreState refused source path \"" + makeSafeString (path, true) + "\"",
                       TreskLog::Warn);

    juce::ValueTree method (TreskIds::luaMethod);
    method.setProperty (TreskIds::luaMethodName, methodNameFromPath (path), nullptr);
    method.setProperty (TreskIds::luaMethodSourcePath, path, nullptr);
    method.setProperty (TreskIds::luaMethodSource, 1, nullptr);
    method.setProperty (TreskIds::uuid, uuidText (uuid), nullptr);

    refusedSources.add (method);
    (group.isValid() ? group : methodsTree).appendChild (method, nullptr);
    luaManagerChanged();
}

//==============================================================================
void TreskLuaMethodManager::setMethodEditor (TreskLuaOutputTarget* editor)
{
    const TreskScriptLock::ScopedLockType sl (methodLock);
    methodEditor = editor;
}

TreskLuaOutputTarget* TreskLuaMethodManager::getMethodEditor() const
{
    const TreskScriptLock::ScopedLockType sl (methodLock);
    return methodEditor.get();
}

juce::String TreskLuaMethodManager::getLastError() const
{
    const TreskScriptLock::ScopedLockType sl (methodLock);
    return lastError;
}

TreskLuaMethodManager::CallState TreskLuaMethodManager::beginCall (TreskLuaMethod* method)
{
    if (method != nullptr && traceCalls.load())
        TreskLog::log ("TreskLuaMethodManager::call " + method->getCallName(), TreskLog::Info);

    if (isLuaDisabled())
        return CallState::disabled;

    if (method == nullptr || ! method->isValid())
        return CallState::notValid;

    return CallState::run;
}

int TreskLuaMethodManager::pushErrorHandler (lua_State* L)
{
    const auto handler = luabind::get_pcall_callback();
    if (handler == nullptr)
        return 0;

    if (handlerState == L && handlerReference != 0)
    {
        lua_rawgeti (L, LUA_REGISTRYINDEX, handlerReference);

        // A script can reach the registry: whatever is there now is checked.
        if (lua_tocfunction (L, -1) == handler)
            return lua_gettop (L);

        lua_pop (L, 1);
    }

    lua_pushcfunction (L, handler);
    lua_pushvalue (L, -1);
    handlerReference = luaL_ref (L, LUA_REGISTRYINDEX);
    handlerState = L;
    return lua_gettop (L);
}

juce::String TreskLuaMethodManager::errorValueText (lua_State* L)
{
    if (lua_gettop (L) == 0 || ! lua_isstring (L, -1))
        return {};

    size_t length = 0;
    auto* text = lua_tolstring (L, -1, &length);
    return juce::String::fromUTF8 (text, (int) length);
}

namespace
{
    const juce::Colour errorColour (0xffff0000);
}

void TreskLuaMethodManager::writeErrorOutput (const juce::String& text)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* editor = methodEditor.get())
            editor->insertOutput (text, errorColour);
        return;
    }

    juce::MessageManager::callAsync ([editor = methodEditor, text]
    {
        if (auto* e = editor.get())
            e->insertOutput (text, errorColour);
    });
}

void TreskLuaMethodManager::callFailed (TreskLuaMethod* method, const juce::String& errorText,
                                        Reporting reporting, CallLock& heldLock)
{
    // Asked first: a hold of the lock taken from here on (the name is read
    // under it) ends the stop.
    const bool stopped = TreskLuaRunWatch::isStopped();

    const auto name = method->getCallName();
    method->invalidate();

    if (reporting == Reporting::reduced)
    {
        const juce::String marker ("Error message:\n");
        const auto shown = errorText.contains (marker) ? errorText.fromLastOccurrenceOf (marker, false, false) : errorText;

        TreskLog::log ("Callback error: [" + name + "]\n" + shown + ".\nMethod disabled", TreskLog::LuaError);
        writeErrorOutput (errorText);
        return;
    }

    lastError = errorText;

    const auto title = "Callback error: " + name;
    const auto message = errorText + "\n\nMethod disabled";
    // The line holds the error twice; a stopped run's once, since the
    // watch's own line has said where it stood.
    const auto logLine = "Callback error: [" + name + "] " + errorText
                       + (stopped ? juce::String() : " " + lastError) + ".\nMethod disabled";

    // A script stopped because the program quits is only logged: a box would
    // hold the quit up.
    if (TreskLuaRunWatch::isQuitting())
    {
        TreskLog::log (logLine, TreskLog::LuaError);
        writeErrorOutput (errorText);
        return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The box runs the message loop inside this run: what it delivers
        // (a timer, a value change) is not the failed call going on.
        TreskLuaRunWatch::loopRuns();
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, title, message, { "OK" });
        TreskLog::log (logLine, TreskLog::LuaError);
        writeErrorOutput (errorText);   // a call inside the box's loop may have set another last error
        return;
    }

    // Another thread never waits for the box: a call the message thread makes
    // meanwhile would wait for this lock for ever.
    TreskLog::log (logLine, TreskLog::LuaError);
    writeErrorOutput (errorText);
    heldLock.release();

    juce::MessageManager::callAsync ([title, message]
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    });
}

//==============================================================================
namespace
{
    using Reporting = TreskLuaMethodManager::Reporting;
    const TreskLuaMethodManager::Fallbacks<bool> noResult { true, true, false };
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m)
{
    return callMethod (m, noResult, Reporting::full);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, double number)
{
    return callMethod (m, noResult, Reporting::full, number);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, int a, int b, int c)
{
    return callMethod (m, noResult, Reporting::full, a, b, c);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, int a, int b)
{
    return callMethod (m, noResult, Reporting::full, a, b);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::String& text, int kind)
{
    return callMethod (m, noResult, Reporting::full, text, kind);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::String& text)
{
    return callMethod (m, noResult, Reporting::full, text);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, int kind, const juce::File& file)
{
    return callMethod (m, noResult, Reporting::full, kind, file);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::ValueTree& tree)
{
    return callMethod (m, noResult, Reporting::full, tree);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const TreskMidiMessage& message)
{
    return callMethod (m, noResult, Reporting::full, message);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const TreskMidiMessage* message)
{
    if (message != nullptr)
        return call (m, *message);

    return callMethod (m, noResult, Reporting::full, message);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, juce::MidiBuffer& buffer)
{
    return callMethod (m, noResult, Reporting::full, &buffer);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskModulator* modulator, int value)
{
    return callMethod (m, noResult, Reporting::full, modulator, value);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskModulator* modulator, double value, int source)
{
    return callMethod (m, noResult, Reporting::full, modulator, value, source);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskModulator* modulator, const juce::File& file)
{
    return callMethod (m, noResult, Reporting::full, modulator, file);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::StringArray& files, int x, int y)
{
    return callMethod (m, noResult, Reporting::full, files, x, y);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, const juce::StringArray& files)
{
    return callMethod (m, noResult, Reporting::full, files);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskPanel* panel)
{
    return callMethod (m, noResult, Reporting::reduced, panel);
}

int TreskLuaMethodManager::callWithResult (TreskLuaMethod* m, TreskModulator* modulator, int value)
{
    return callMethod (m, Fallbacks<int> { 1, value, 0 }, Reporting::full, modulator, value);
}

int TreskLuaMethodManager::callWithResult (TreskLuaMethod* m, TreskModulator* modulator,
                                           const TreskMidiMessage& message, int fallback)
{
    return callMethod (m, Fallbacks<int> { 1, fallback, 0 }, Reporting::full, modulator, message);
}

//==============================================================================
void TreskLuaMethodManager::beginDebuggerWait()
{
    beginDebuggerWait ({});
}

void TreskLuaMethodManager::beginDebuggerWait (std::function<void()> leave)
{
    waitLeavers.push_back (std::move (leave));
    ++debuggerWaits;
}

void TreskLuaMethodManager::endDebuggerWait()
{
    jassert (debuggerWaits.load() > 0);
    if (debuggerWaits.load() > 0)
        --debuggerWaits;

    if (! waitLeavers.empty())
        waitLeavers.pop_back();

    // Not from here: the script that waited is still running.
    if (! isDebuggerPaused() && ! heldCalls.empty())
        heldCallRunner->triggerAsyncUpdate();
}

void TreskLuaMethodManager::runWhenResumed (std::function<void()> work)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if ((int) heldCalls.size() >= maxHeldCalls)
    {
        heldCalls.pop_front();

        if (! droppedHeldCalls)
            TreskLog::log ("TreskLuaMethodManager::runWhenResumed more than " + juce::String (maxHeldCalls)
                               + " calls held while the script debugger is paused, the oldest are dropped",
                           TreskLog::Warn);
        droppedHeldCalls = true;
    }

    heldCalls.push_back (std::move (work));

    if (! isDebuggerPaused())
        heldCallRunner->triggerAsyncUpdate();
}

void TreskLuaMethodManager::repaintWhenResumed (juce::Component* component)
{
    if (component == nullptr)
        return;

    for (auto& pending : heldRepaints)
        if (pending.getComponent() == component)
            return;

    heldRepaints.add (component);
    runWhenResumed ([this, safe = juce::Component::SafePointer<juce::Component> (component)]
    {
        heldRepaints.removeFirstMatchingValue (safe);

        if (auto* c = safe.getComponent())
            c->repaint();
    });
}

void TreskLuaMethodManager::runHeldCalls()
{
    // Entered again from a loop inside a held call: the outer run goes on.
    if (runningHeldCalls)
        return;

    const juce::ScopedValueSetter<bool> running (runningHeldCalls, true);

    while (! heldCalls.empty() && ! isDebuggerPaused())
    {
        auto work = std::move (heldCalls.front());
        heldCalls.pop_front();
        work();
    }

    if (heldCalls.empty())
    {
        heldRepaints.clear();   // those of dropped work too
        droppedHeldCalls = false;
    }
}

void TreskLuaMethodManager::leaveDebuggerWaits()
{
    // Innermost first; a leaver only marks its loop to end.
    const auto leavers = waitLeavers;

    for (auto it = leavers.rbegin(); it != leavers.rend(); ++it)
        if (*it)
            (*it)();
}

bool TreskLuaMethodManager::canCallNow()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        return ! isDebuggerPaused();

    return canCallNowOffMessageThread (mm);
}

bool TreskLuaMethodManager::canCallNowOffMessageThread (juce::MessageManager* mm)
{
    if (mm == nullptr || ! mm->currentThreadHasLockedMessageManager())
        return true;

    // The message thread is stopped at a message it dispatches: a wait there
    // holds the script lock until this thread lets it go.
    if (isDebuggerPaused())
        return false;

    const auto modal = []
    {
        auto* modals = juce::ModalComponentManager::getInstanceWithoutCreating();
        return modals != nullptr && modals->getNumModalComponents() > 0;
    };

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) hostLockWaitMs;

    for (;;)
    {
        if (methodLock.tryEnter())
        {
            methodLock.exit();
            return true;
        }

        if (modal() || juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (1);
    }
}

void TreskLuaMethodManager::refusedForHost()
{
    TreskLog::log ("TreskLuaMethodManager: a script waits on the message thread (paused in the debugger or in a "
                   "modal box), a call from the host's thread is answered without running it",
                   TreskLog::Warn);
}
