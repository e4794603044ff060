// Value maps as scripts see them (the maps of list-like widgets).

#include "panel/TreskValueMap.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaUi.h"

namespace { namespace scripted
{
    // Scripts hand over numbers as doubles; the wrappers below pass each index or number through
    // here before it reaches the map.
    int intArgument (double value) noexcept { return TreskLuaArgs::toInt (value); }

    // Gives the position of the first pair with that number, or -1 if there is none.
    int getIndexForValue (const TreskValueMap& map, double number) { return map.getIndexForValue (intArgument (number)); }
    // This and the next wrapper give the two getMappedValue overloads names of their own, so that
    // each can be bound without a cast. Here the argument is a position, and one outside the list
    // gives 0.
    int getMappedValueAt (const TreskValueMap& map, double index)  { return map.getMappedValue (intArgument (index)); }
    // Looks up by exact text and gives -1 when no pair has it, unlike the lookup by position.
    int getMappedValueOf (const TreskValueMap& map, const juce::String& text) { return map.getMappedValue (text); }
    bool mappedValueExists (const TreskValueMap& map, double number) { return map.mappedValueExists (intArgument (number)); }

    const juce::String getTextForIndex (const TreskValueMap& map, double index) { return map.getTextForIndex (intArgument (index)); }
    const juce::String getCurrentText (const TreskValueMap& map)   { return map.getCurrentText(); }
    const juce::String toString (const TreskValueMap& map)         { return map.toString(); }

    // The position is stored as given, without a range check; while it lies outside the list,
    // getCurrentText is empty and getCurrentMappedValue is 0.
    void setCurrentNonMappedValue (TreskValueMap& map, double index) { map.setCurrentNonMappedValue (intArgument (index)); }
    // Goes through a search for the number: with pairs numbered 10 and 20, passing 20 selects
    // position 1, and passing 15 leaves the current position at -1.
    void setCurrentMappedValue (TreskValueMap& map, double number)   { map.setCurrentMappedValue (intArgument (number)); }

    void setPair (TreskValueMap& map, double index, double number, const juce::String& text)
    {
        map.setPair (intArgument (index), intArgument (number), text);
    }

    void addAdditionalData (TreskValueMap& map, double index, const juce::String& line)
    {
        // Stores something only for lines that start with "__SECTION" or "__SEPARATOR"; other text
        // is ignored.
        map.addAdditionalData (intArgument (index), line);
    }

    // Neither list has a class in Lua: a call raises "Trying to use unregistered class".
    const juce::Array<TreskValue>& getMap (const TreskValueMap& map)   { return map.getMap(); }
    const juce::Array<int>& getNumericValues (const TreskValueMap& map) { return map.getNumericValues(); }

    // An empty map answers 0 here and for the minimum, the same as a map whose only number is 0.
    int getMappedMax (const TreskValueMap& map) { return map.getMappedMax(); }
    int getMappedMin (const TreskValueMap& map) { return map.getMappedMin(); }
    // One less than the number of pairs, hence -1 for an empty map, while the non-mapped minimum
    // stays 0.
    int getNonMappedMax (const TreskValueMap& map) { return map.getNonMappedMax(); }
    int getNonMappedMin (const TreskValueMap& map) { return map.getNonMappedMin(); }
    int getCurrentNonMappedValue (const TreskValueMap& map) { return map.getCurrentNonMappedValue(); }
    int getCurrentMappedValue (const TreskValueMap& map) { return map.getCurrentMappedValue(); }
}}

// Needs a state on which luabind has already been opened. No constructor is registered, so scripts
// can't create either class and work on the objects they are given.
void TreskValueMap::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The quoted names are what scripts call, so renaming one breaks them. Methods that take a
    // number are bound through the wrappers above, the rest of the methods with arguments
    // directly. "getMappedValue" is registered twice, and luabind picks the overload by the
    // argument's type: text or position.
    module (L)
    [
        class_<TreskValueMap> ("TreskValueMap")
            .def ("parseString", &TreskValueMap::parseString)
            .def ("copyFrom", &TreskValueMap::copyFrom)
            .def ("getMappedMax", &scripted::getMappedMax)
            .def ("getMappedMin", &scripted::getMappedMin)
            .def ("getNonMappedMax", &scripted::getNonMappedMax)
            .def ("getNonMappedMin", &scripted::getNonMappedMin)
            .def ("getIndexForValue", &scripted::getIndexForValue)
            .def ("getMappedValue", &scripted::getMappedValueOf)
            .def ("getMappedValue", &scripted::getMappedValueAt)
            .def ("getNonMappedValue", &TreskValueMap::getNonMappedValue)
            .def ("getTextForIndex", &scripted::getTextForIndex)
            .def ("increment", &TreskValueMap::increment)
            .def ("decrement", &TreskValueMap::decrement)
            .def ("mappedValueExists", &scripted::mappedValueExists)
            .def ("getCurrentNonMappedValue", &scripted::getCurrentNonMappedValue)
            .def ("getCurrentMappedValue", &scripted::getCurrentMappedValue)
            .def ("getCurrentText", &scripted::getCurrentText)
            .def ("setCurrentNonMappedValue", &scripted::setCurrentNonMappedValue)
            .def ("setCurrentMappedValue", &scripted::setCurrentMappedValue)
            .def ("setPair", &scripted::setPair)
            .def ("getMap", &scripted::getMap)
            .def ("getNumericValues", &scripted::getNumericValues)
            .def ("addAdditionalData", &scripted::addAdditionalData)
            .def ("fillCombo", TRESK_UI (&TreskValueMap::fillCombo))
            .def ("toString", &scripted::toString)
            .def ("clear", &TreskValueMap::clear),

        class_<TreskValue> ("TreskValue")
            .def_readwrite ("numericValue", &TreskValue::numericValue)
            .def_readwrite ("textRepresentation", &TreskValue::textRepresentation)
    ];
}
