/*
 * Builds typed property access on the virtual setProperty and getProperty, and exposes it to Lua.
 * The setters that scripts reach are the free functions: they check the name, and some the value,
 * raise an error on the script's own thread, and then let writeFromScript decide whether the
 * object posts the write or it runs at once. The typed member setters, which C++ code may call
 * directly, drop an unusable name silently instead. Getters are bound to the members without such
 * checks.
 */
#include "lua/TreskLuaObject.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

#include <cmath>
#include <stdexcept>
#include <limits>

namespace
{
    bool isUsableName (const juce::String& name)
    {
        return TreskLuaObject::isPropertyName (name);
    }

    /** A name from a script that no file form could hold is a Lua error. */
    void checkName (const char* where, const juce::String& name)
    {
        if (! TreskLuaObject::isPropertyName (name))
            throw TreskLuaArgumentError ((juce::String (where) + ": \"" + name + "\" is not a property name "
                                          "(a letter or \"_\", then letters, digits, \"_\", \"-\" or \".\")").toStdString());
    }

    /** Off the message thread the object may take the write there. */
    void writeFromScript (TreskLuaObject& object, std::function<void (TreskLuaObject&)> write)
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();

        // postWrite receives a copy, so the function is still usable below when the object
        // declines. With no message manager, or on its own thread, the object is not asked at all.
        if (messages != nullptr && ! messages->isThisTheMessageThread() && object.postWrite (write))
            return;

        write (object);
    }

    /** The tree by value: a copy shares it, and outlives the object (a
        reference into the object would not). */
    juce::ValueTree getObjectTreeForScript (TreskLuaObject& object)
    {
        return object.getObjectTree();
    }

    // Scripts hand over doubles: one outside the int range is clamped (a
    // cast would be undefined), NaN is refused.
    void setPropertyIntFromScript (TreskLuaObject& object, const juce::String& name, double value)
    {
        // Tested first because jlimit lets NaN through: both of its comparisons are false.
        if (std::isnan (value))
            throw std::invalid_argument ("setPropertyInt: the value is not a number");

        constexpr auto low = (double) std::numeric_limits<int>::min();
        constexpr auto high = (double) std::numeric_limits<int>::max();
        // Rounds toward zero, then clamps: 2.9 gives 2, -2.9 gives -2 and 3000000000 gives
        // 2147483647. Both limits are exact as doubles, so the cast stays in range.
        const auto number = (int) juce::jlimit (low, high, std::trunc (value));
        checkName ("setPropertyInt", name);
        // The name and number are captured by value, since a posted write may run after this
        // function has returned.
        writeFromScript (object, [name, number] (TreskLuaObject& o) { o.setPropertyInt (name, number); });
    }

    void setPropertyFromScript (TreskLuaObject& object, const juce::Identifier& name, const juce::var& value, bool undoable)
    {
        // Checked here because setProperty, unlike the typed setters, has no name test in front of
        // it.
        checkName ("setProperty", name.toString());
        TreskLuaArgs::storable (value, "TreskLuaObject:setProperty");
        writeFromScript (object, [name, value, undoable] (TreskLuaObject& o) { o.setProperty (name, value, undoable); });
    }

    void setPropertyColourFromScript (TreskLuaObject& object, const juce::String& name, const juce::Colour& colour)
    {
        checkName ("setPropertyColour", name);
        writeFromScript (object, [name, colour] (TreskLuaObject& o) { o.setPropertyColour (name, colour); });
    }

    void setPropertyDoubleFromScript (TreskLuaObject& object, const juce::String& name, double value)
    {
        checkName ("setPropertyDouble", name);
        TreskLuaArgs::storable (value, "TreskLuaObject:setPropertyDouble");
        writeFromScript (object, [name, value] (TreskLuaObject& o) { o.setPropertyDouble (name, value); });
    }

    void setPropertyStringFromScript (TreskLuaObject& object, const juce::String& name, const juce::String& value)
    {
        checkName ("setPropertyString", name);
        writeFromScript (object, [name, value] (TreskLuaObject& o) { o.setPropertyString (name, value); });
    }

    void removePropertyFromScript (TreskLuaObject& object, const juce::Identifier& name)
    {
        // No name check is needed: by default, removing a property that the tree does not have
        // does nothing.
        writeFromScript (object, [name] (TreskLuaObject& o) { o.removeProperty (name); });
    }
}

bool TreskLuaObject::isPropertyName (const juce::String& name)
{
    // Plain ASCII ranges, so an accented letter is refused whatever the locale.
    auto isLetter = [] (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

    auto p = name.getCharPointer();
    // The first character has the stricter rule, and an empty name fails here before it is read.
    // "_a-1.b" passes; "1a" and "-a" stop here, while "a b" and "a:b" fail in the loop below.
    if (p.isEmpty() || ! (isLetter (*p) || *p == '_'))
        return false;

    for (++p; ! p.isEmpty(); ++p)
        if (! (isLetter (*p) || isDigit (*p) || *p == '_' || *p == '-' || *p == '.'))
            return false;

    return true;
}

bool TreskLuaObject::postWrite (std::function<void (TreskLuaObject&)>)
{
    // False makes writeFromScript do the write itself on the calling thread. An override that
    // returns true has taken over the write, which is then not made a second time.
    return false;
}

void TreskLuaObject::removeProperty (const juce::Identifier& name)
{
    auto& tree = getObjectTree();

    if (tree.isValid() && tree.hasProperty (name))
        tree.removeProperty (name, nullptr);
}

int TreskLuaObject::getPropertyInt (const juce::String& name) const       { return TreskLuaArgs::toInt (getProperty (name)); }
// A void value, as a tree gives for a missing property, reads as 0.0 here and as an empty string
// below.
double TreskLuaObject::getPropertyDouble (const juce::String& name) const { return (double) getProperty (name); }
const juce::String TreskLuaObject::getPropertyString (const juce::String& name) const { return getProperty (name).toString(); }

void TreskLuaObject::setPropertyColour (const juce::String& name, const juce::Colour& colour)
{
    // Repeats the script-side test for callers that come straight from C++. The colour is stored
    // as hexadecimal ARGB text, so opaque red becomes "ffff0000".
    if (isUsableName (name))
        setProperty (name, colour.toString(), false);
}

void TreskLuaObject::setPropertyDouble (const juce::String& name, double value)
{
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::setPropertyInt (const juce::String& name, int value)
{
    // Goes through the virtual setProperty, as the other typed setters do, so an implementer sees
    // these writes in one place.
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::setPropertyString (const juce::String& name, const juce::String& value)
{
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::wrapForLua (lua_State* L)
{
    using namespace luabind;
    TreskLuaArgs::installErrorHandler();

    // The setters are bound to the free functions, not the members, to keep the checks and the
    // posting in the path. luabind knows no default arguments, so a script must pass the undo flag
    // to setProperty.
    module (L)
    [
        class_<TreskLuaObject> ("TreskLuaObject")
            .def ("getPropertyInt", &TreskLuaObject::getPropertyInt)
            .def ("getPropertyDouble", &TreskLuaObject::getPropertyDouble)
            .def ("getPropertyString", &TreskLuaObject::getPropertyString)
            .def ("setPropertyInt", &setPropertyIntFromScript)
            .def ("setPropertyColour", &setPropertyColourFromScript)
            .def ("setPropertyDouble", &setPropertyDoubleFromScript)
            .def ("setPropertyString", &setPropertyStringFromScript)
            .def ("removeProperty", &removePropertyFromScript)
            .def ("setProperty", &setPropertyFromScript)
            .def ("getProperty", &TreskLuaObject::getProperty)
            .def ("getObjectTree", &getObjectTreeForScript)
    ];
}
