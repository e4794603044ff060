/*
 * Exposes the framework's attributed string and its attributes to Lua as one class with a nested
 * one. Most calls go straight to the framework's methods; helpers stand in where a script could
 * pass an index, an enumeration number or an object that the framework does not take as it is.
 * Such a helper checks or copies its argument first and then forwards to the same string. The
 * registration binds the helpers under the framework's own method names, so a script sees a single
 * interface.
 */
#include "lua_api/LAttributedString.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

juce::AttributedString::Attribute LAttributedString::getAttribute (const juce::AttributedString& text, int index)
{
    // With three attributes, indices 0 to 2 pass while -1 and 3 raise the error; a string without
    // attributes refuses every index. The check must come before the read, which has no valid
    // element to return otherwise.
    if (! juce::isPositiveAndBelow (index, text.getNumAttributes()))
        TreskLuaArgs::outOfRange ("AttributedString:getAttribute", "index", index);

    // Returned by value, so a script that sets font, colour or range on the result changes only
    // its copy. The string itself changes through setColour and setFont.
    return text.getAttribute (index);
}

namespace { namespace scriptAttributedStrings
{
    // The framework's enumerations take only their own values.
    inline constexpr char wrapName[] = "word wrap";
    // A named array because a template argument cannot be a string literal; it gives Ranged the
    // words for its argument.
    inline constexpr char directionName[] = "reading direction";
    using Wrap = TreskLuaArgs::Ranged<wrapName, juce::AttributedString::none, juce::AttributedString::byChar>;
    using Direction = TreskLuaArgs::Ranged<directionName, juce::AttributedString::natural, juce::AttributedString::rightToLeft>;

    // Takes the checked type in place of the framework's enumeration, so the bounds none and
    // byChar belong to the signature.
    void setWordWrap (juce::AttributedString& text, Wrap wrap)
    {
        text.setWordWrap ((juce::AttributedString::WordWrap) wrap.value);
    }

    void setReadingDirection (juce::AttributedString& text, Direction direction)
    {
        text.setReadingDirection ((juce::AttributedString::ReadingDirection) direction.value);
    }

    /** A string appended to itself is copied first: the framework would read
        its own attributes while it grows their list. */
    void appendString (juce::AttributedString& text, const juce::AttributedString& other)
    {
        // The two arms differ in value category, so the conditional yields a temporary that lives
        // until append returns; the attributes being read are then never those of the list that
        // grows.
        text.append (&other == &text ? juce::AttributedString (other) : other);
    }
}}

void LAttributedString::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using A = juce::AttributedString;
    using At = A::Attribute;
    using juce::Colour;
    using juce::Font;
    using juce::String;
    using Range = juce::Range<int>;

    TreskLuaArgs::installErrorHandler();

    // Overloaded members need the casts to pick one signature each. The two setters that take an
    // enumeration, and the append that takes a whole string, go through the helpers above.
    module (L)
    [
        class_<A> ("AttributedString")
            .def (constructor<>())
            .def (constructor<const String&>())
            .def (constructor<const A&>())
            .enum_ ("ReadingDirection")
            [
                value ("natural", A::natural),
                value ("leftToRight", A::leftToRight),
                value ("rightToLeft", A::rightToLeft)
            ]
            .enum_ ("WordWrap")
            [
                value ("none", A::none),
                value ("byWord", A::byWord),
                value ("byChar", A::byChar)
            ]
            .scope
            [
                class_<At> ("Attribute")
                    .def (constructor<const At&>())
                    .def (constructor<Range, const Font&, Colour>())
                    .def_readwrite ("font", &At::font)
                    .def_readwrite ("colour", &At::colour)
                    .def_readwrite ("range", &At::range)
            ]
            .def ("getText", bindable (&A::getText))
            .def ("setText", &A::setText)
            .def ("append", static_cast<void (A::*) (const String&)> (&A::append))
            .def ("append", static_cast<void (A::*) (const String&, const Font&)> (&A::append))
            .def ("append", static_cast<void (A::*) (const String&, Colour)> (&A::append))
            .def ("append", static_cast<void (A::*) (const String&, const Font&, Colour)> (&A::append))
            .def ("append", &scriptAttributedStrings::appendString)
            .def ("clear", &A::clear)
            .def ("getJustification", bindable (&A::getJustification))
            .def ("setJustification", bindable (&A::setJustification))
            .def ("getWordWrap", bindable (&A::getWordWrap))
            .def ("setWordWrap", &scriptAttributedStrings::setWordWrap)
            .def ("getReadingDirection", bindable (&A::getReadingDirection))
            .def ("setReadingDirection", &scriptAttributedStrings::setReadingDirection)
            .def ("getLineSpacing", bindable (&A::getLineSpacing))
            .def ("setLineSpacing", bindable (&A::setLineSpacing))
            .def ("getNumAttributes", bindable (&A::getNumAttributes))
            .def ("getAttribute", &LAttributedString::getAttribute)
            .def ("setColour", static_cast<void (A::*) (Range, Colour)> (&A::setColour))
            .def ("setColour", static_cast<void (A::*) (Colour)> (&A::setColour))
            .def ("setFont", static_cast<void (A::*) (Range, const Font&)> (&A::setFont))
            .def ("setFont", static_cast<void (A::*) (const Font&)> (&A::setFont))
    ];
}
