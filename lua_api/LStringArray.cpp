#include "lua_api/LStringArray.h"

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "lua_api/LStringRef.h"
#include "lua_api/TreskLuaBytes.h"

juce::String LStringArray::get (int index) const
{
    if (index < 0 || index >= size())
        return {};

    return getReference (index);
}

namespace
{
    using juce::String;
    using juce::StringArray;
    using juce::StringRef;
    using TreskLuaBind::bindable;

    /** String.__add: the left text followed by the right one, as a Lua
        string; the left object stays as it was. */
    void addStrings (lua_State* L, const String& left, const String& right)
    {
        const auto joined = left + right;
        lua_pushlstring (L, joined.toRawUTF8(), joined.getNumBytesAsUTF8());
    }
}

void LStringArray::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<String> ("String")
            .def (constructor<StringRef>())
            .def (constructor<juce::CharPointer_UTF8>())
            .def (constructor<TreskLuaText::Bytes, int>())
            .def (constructor<double>())
            .def (constructor<double, int>())
            .def ("__add", bindable (&addStrings))
            .scope [ def ("repeatedString", &String::repeatedString) ]
            .def ("hashCode", bindable (&String::hashCode))
            .def ("length", bindable (&String::length))
            .def ("isEmpty", bindable (&String::isEmpty))
            .def ("isNotEmpty", bindable (&String::isNotEmpty))
            .def ("equalsIgnoreCase", bindable (static_cast<bool (String::*) (const String&) const noexcept> (&String::equalsIgnoreCase)))
            .def ("equalsIgnoreCase", bindable (static_cast<bool (String::*) (const char*) const noexcept> (&String::equalsIgnoreCase)))
            .def ("compare", bindable (static_cast<int (String::*) (const String&) const noexcept> (&String::compare)))
            .def ("compare", bindable (static_cast<int (String::*) (const char*) const noexcept> (&String::compare)))
            .def ("compareIgnoreCase", bindable (&String::compareIgnoreCase))
            .def ("compareNatural", bindable (&String::compareNatural))
            .def ("startsWith", bindable (&String::startsWith))
            .def ("startsWithIgnoreCase", bindable (&String::startsWithIgnoreCase))
            .def ("endsWith", bindable (&String::endsWith))
            .def ("contains", bindable (&String::contains))
            .def ("containsIgnoreCase", bindable (&String::containsIgnoreCase))
            .def ("containsWholeWord", bindable (&String::containsWholeWord))
            .def ("containsWholeWordIgnoreCase", bindable (&String::containsWholeWordIgnoreCase))
            .def ("indexOfWholeWord", bindable (&String::indexOfWholeWord))
            .def ("indexOfWholeWordIgnoreCase", bindable (&String::indexOfWholeWordIgnoreCase))
            .def ("containsAnyOf", bindable (&String::containsAnyOf))
            .def ("containsOnly", bindable (&String::containsOnly))
            .def ("containsNonWhitespaceChars", bindable (&String::containsNonWhitespaceChars))
            .def ("matchesWildcard", bindable (&String::matchesWildcard))
            .def ("indexOfAnyOf", bindable (&String::indexOfAnyOf))
            .def ("indexOf", bindable (static_cast<int (String::*) (StringRef) const noexcept> (&String::indexOf)))
            .def ("indexOf", bindable (static_cast<int (String::*) (int, StringRef) const noexcept> (&String::indexOf)))
            .def ("indexOfIgnoreCase", bindable (static_cast<int (String::*) (StringRef) const noexcept> (&String::indexOfIgnoreCase)))
            .def ("lastIndexOf", bindable (&String::lastIndexOf))
            .def ("lastIndexOfIgnoreCase", bindable (&String::lastIndexOfIgnoreCase))
            .def ("lastIndexOfAnyOf", bindable (&String::lastIndexOfAnyOf))
            .def ("substring", static_cast<String (String::*) (int, int) const> (&String::substring))
            .def ("substring", static_cast<String (String::*) (int) const> (&String::substring))
            .def ("dropLastCharacters", bindable (&String::dropLastCharacters))
            .def ("getLastCharacters", bindable (&String::getLastCharacters))
            .def ("fromFirstOccurrenceOf", bindable (&String::fromFirstOccurrenceOf))
            .def ("fromLastOccurrenceOf", bindable (&String::fromLastOccurrenceOf))
            .def ("upToFirstOccurrenceOf", bindable (&String::upToFirstOccurrenceOf))
            .def ("upToLastOccurrenceOf", bindable (&String::upToLastOccurrenceOf))
            .def ("trim", bindable (&String::trim))
            .def ("trimEnd", bindable (&String::trimEnd))
            .def ("trimCharactersAtStart", bindable (&String::trimCharactersAtStart))
            .def ("trimCharactersAtEnd", bindable (&String::trimCharactersAtEnd))
            .def ("toUpperCase", bindable (&String::toUpperCase))
            .def ("toLowerCase", bindable (&String::toLowerCase))
            .def ("replaceSection", bindable (&String::replaceSection))
            .def ("replace", bindable (&String::replace))
            .def ("replaceCharacters", bindable (&String::replaceCharacters))
            .def ("retainCharacters", bindable (&String::retainCharacters))
            .def ("removeCharacters", bindable (&String::removeCharacters))
            .def ("initialSectionContainingOnly", bindable (&String::initialSectionContainingOnly))
            .def ("initialSectionNotContaining", bindable (&String::initialSectionNotContaining))
            .def ("isQuotedString", bindable (&String::isQuotedString))
            .def ("unquoted", bindable (&String::unquoted))
            .def ("quoted", bindable (&String::quoted))
            .def ("paddedLeft", bindable (&String::paddedLeft))
            .def ("paddedRight", bindable (&String::paddedRight))
            .def ("append", bindable (&String::append))
            .def ("swapWith", bindable (&String::swapWith))
            .def ("getIntValue", bindable (&String::getIntValue))
            .def ("getTrailingIntValue", bindable (&String::getTrailingIntValue))
            .def ("getFloatValue", bindable (&String::getFloatValue))
            .def ("getDoubleValue", bindable (&String::getDoubleValue))
            .def ("getHexValue32", bindable (&String::getHexValue32))
            .def ("toUTF8", bindable (&String::toUTF8)),

        class_<juce::CharPointer_UTF8> ("CharPointer_UTF8")
            .def ("getAddress", bindable (&juce::CharPointer_UTF8::getAddress)),

        class_<juce::CharPointer_UTF8::CharType> ("CharType"),

        class_<juce::StringPairArray> ("StringPairArray")
            .def ("getValue", bindable (&juce::StringPairArray::getValue))
            .def ("getAllKeys", bindable (&juce::StringPairArray::getAllKeys))
            .def ("getAllValues", bindable (&juce::StringPairArray::getAllValues))
            .def ("size", bindable (&juce::StringPairArray::size))
            .def ("set", bindable (&juce::StringPairArray::set))
            .def ("addArray", bindable (&juce::StringPairArray::addArray))
            .def ("clear", bindable (&juce::StringPairArray::clear))
            .def ("remove", static_cast<void (juce::StringPairArray::*) (int)> (&juce::StringPairArray::remove))
            .def ("setIgnoresCase", bindable (&juce::StringPairArray::setIgnoresCase))
            .def ("getDescription", bindable (&juce::StringPairArray::getDescription))
            .def ("minimiseStorageOverheads", bindable (&juce::StringPairArray::minimiseStorageOverheads)),

        class_<LStringRef> ("StringRef")
            .def (constructor<>())
            .def (constructor<StringRef>())
            .def ("isEmpty", bindable (&LStringRef::isEmpty))
            .def ("isNotEmpty", bindable (&LStringRef::isNotEmpty))
            .def ("length", bindable (&LStringRef::length)),

        class_<LStringArray> ("LStringArray"),

        class_<StringArray, bases<LStringArray>> ("StringArray")
            .def (constructor<>())
            .def (constructor<const String&>())
            .def (constructor<TreskLuaText::NoByteList, int>())
            .def (constructor<TreskLuaText::NoByteList>())
            .def (constructor<const StringArray&>())
            .def ("get", bindable (&LStringArray::get))
            .def ("size", bindable (&StringArray::size))
            .def ("contains", bindable (&StringArray::contains))
            .def ("indexOf", bindable (&StringArray::indexOf))
            .def ("add", bindable (&StringArray::add))
            .def ("insert", bindable (&StringArray::insert))
            .def ("addIfNotAlreadyThere", bindable (&StringArray::addIfNotAlreadyThere))
            .def ("set", bindable (&StringArray::set))
            .def ("addArray", static_cast<void (StringArray::*) (const StringArray&, int, int)> (&StringArray::addArray))
            .def ("addTokens", static_cast<int (StringArray::*) (StringRef, bool)> (&StringArray::addTokens))
            .def ("addTokens", static_cast<int (StringArray::*) (StringRef, StringRef, StringRef)> (&StringArray::addTokens))
            .def ("addLines", bindable (&StringArray::addLines))
            .def ("clear", bindable (&StringArray::clear))
            .def ("remove", bindable (&StringArray::remove))
            .def ("removeString", bindable (&StringArray::removeString))
            .def ("removeRange", bindable (&StringArray::removeRange))
            .def ("removeDuplicates", bindable (&StringArray::removeDuplicates))
            .def ("removeEmptyStrings", bindable (&StringArray::removeEmptyStrings))
            .def ("move", bindable (&StringArray::move))
            .def ("trim", bindable (&StringArray::trim))
            .def ("appendNumbersToDuplicates", bindable (&StringArray::appendNumbersToDuplicates))
            .def ("joinIntoString", bindable (&StringArray::joinIntoString))
            .def ("sort", bindable (&StringArray::sort))
            .def ("minimiseStorageOverheads", bindable (&StringArray::minimiseStorageOverheads))
    ];
}
