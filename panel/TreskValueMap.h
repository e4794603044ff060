#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** One named choice: the number sent as MIDI and the text shown. */
struct TreskValue
{
    TreskValue() = default;
    TreskValue (int number, const juce::String& text) : numericValue (number), textRepresentation (text) {}

    bool operator== (const TreskValue& other) const
    {
        return numericValue == other.numericValue && textRepresentation == other.textRepresentation;
    }

    int numericValue = 0;
    juce::String textRepresentation;
};

/** The named choices of a widget: pairs in text order (a pair's position is
    its non-mapped value), their numbers sorted, section markers for lists,
    and a current position. A plain value object; its owner guards it. */
class TreskValueMap : public TreskScriptTarget
{
public:
    TreskValueMap() = default;

    /** Rebuilds pairs, numbers and markers from lines of "text=number"; the
        current position stays. */
    void parseString (const juce::String& text);
    void copyFrom (const TreskValueMap& other);
    void clear();

    void setPair (int index, int number, const juce::String& text);
    void addAdditionalData (int index, const juce::String& line);

    const juce::Array<TreskValue>& getMap() const noexcept { return pairs; }
    const juce::Array<int>& getNumericValues() const noexcept { return numericValues; }
    const std::map<int, juce::String>& getMarkers() const noexcept { return markers; }

    int getMappedMax() const;
    int getMappedMin() const;
    int getNonMappedMax() const { return pairs.size() - 1; }
    int getNonMappedMin() const { return 0; }

    int getIndexForValue (int number) const;
    int getMappedValue (int position) const;
    int getMappedValue (const juce::String& text) const;
    int getNonMappedValue (const juce::String& text) const;
    juce::String getTextForIndex (int position) const;
    bool mappedValueExists (int number) const;

    int getCurrentNonMappedValue() const noexcept { return currentIndex; }
    void setCurrentNonMappedValue (int position) noexcept { currentIndex = position; }
    int getCurrentMappedValue() const { return getMappedValue (currentIndex); }
    void setCurrentMappedValue (int number) { currentIndex = getIndexForValue (number); }
    juce::String getCurrentText() const { return getTextForIndex (currentIndex); }

    void increment();
    void decrement();

    /** Items with ids position + 1; markers become headings or separators. */
    void fillCombo (juce::ComboBox& box, bool clearFirst) const;

    juce::String toString() const;

    static juce::String unquote (const juce::String& text);

    /** Registers "TreskValueMap" and "TreskValue". */
    static void wrapForLua (lua_State* L);

private:
    void insertNumber (int number);

    int currentIndex = 0;
    juce::Array<TreskValue> pairs;
    juce::Array<int> numericValues;
    std::map<int, juce::String> markers;
};
