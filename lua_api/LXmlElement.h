#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The script classes "XmlDocument" and "XmlElement". Elements reach scripts
    as handles (TreskScriptXml): trees that Lua made belong to it, elements
    handed to another element go with it, and an element a member deletes is
    seen as deleted. All parsing goes through TreskXmlLimits::parse. */
struct LXmlElement
{
    /** The top element of the text, or null when it does not parse or is
        past the XML limits. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for a file's content (null for a file past the text limit). */
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    /** Registers "XmlDocument", then "XmlElement". */
    static void wrapForLua (lua_State* L);
};
