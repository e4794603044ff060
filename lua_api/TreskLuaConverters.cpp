/*
 * Moves text between Lua strings, bound objects and framework strings. Incoming bytes become one
 * character each, except in utf8At, which keeps valid UTF-8 as it is; outgoing text is UTF-8.
 */
#include "lua_api/TreskLuaConverters.h"

#include "lua_api/LStringRef.h"

namespace TreskLuaText
{
    juce::String fromLatin1 (const char* bytes, size_t length)
    {
        if (bytes == nullptr || length == 0)
            return {};

        // One extra element leaves room for the terminator.
        juce::HeapBlock<juce::juce_wchar> wide (length + 1);
        // The cast through uint8 keeps bytes above 127 from turning negative.
        size_t n = 0;

        // Like the framework, the text ends at the first zero byte.
        for (; n < length && bytes[n] != 0; ++n)
            wide[n] = (juce::juce_wchar) (juce::uint8) bytes[n];

        wide[n] = 0;
        return juce::String (juce::CharPointer_UTF32 (wide.get()));
    }

    bool isText (lua_State* L, int index)
    {
        return lua_type (L, index) == LUA_TSTRING
                || boundObject<juce::String> (L, index, "String") != nullptr;
    }

    juce::String toText (lua_State* L, int index)
    {
        // The bound object goes first, since lua_tolstring gives null for a userdata.
        if (auto* bound = boundObject<juce::String> (L, index, "String"))
            return *bound;

        size_t length = 0;
        auto* bytes = lua_tolstring (L, index, &length);
        return fromLatin1 (bytes, length);
    }

    void push (lua_State* L, const juce::String& text)
    {
        lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::StringRef utf8At (lua_State* L, int index)
    {
        size_t length = 0;
        auto* bytes = lua_tolstring (L, index, &length);

        // A lone byte 0xE9 is not valid UTF-8, so it is read as one character and stored again as
        // two bytes.
        if (! juce::CharPointer_UTF8::isValidString (bytes, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max())))
        {
            {
                const auto text = fromLatin1 (bytes, length);
                lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
            }

            // The new string takes the argument's slot, which keeps it alive while the returned
            // reference points into it.
            lua_replace (L, index);
            bytes = lua_tostring (L, index);
        }

        return juce::StringRef (juce::CharPointer_UTF8 (bytes));
    }

    const juce::StringRef* stringRefOf (lua_State* L, int index)
    {
        if (auto* bound = boundObject<LStringRef> (L, index, "StringRef"))
            return &bound->get();

        return nullptr;
    }
}
