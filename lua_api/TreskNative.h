#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class TreskManager;
struct lua_State;

/** The platform services that scripts reach through the global `native`.
    Its members come with the global script functions. */
class TreskNative
{
public:
    explicit TreskNative (TreskManager& owner) : manager (owner) {}
    virtual ~TreskNative() = default;

    /** A new native object for the manager; the caller owns it. */
    static std::unique_ptr<TreskNative> getNativeObject (TreskManager& manager);

    static void wrapForLua (lua_State* L);

    /** The panel block (1040) and the resource block (1041) that an exported
        copy of the program carries, each one zlib stream. A program that
        carries none answers with a failure. */
    virtual juce::Result getDefaultPanel (juce::MemoryBlock& data);
    virtual juce::Result getDefaultResources (juce::MemoryBlock& data);

    /** Registers the program for the four panel file types: an error text,
        empty on success. */
    virtual juce::String registerFileHandler();

protected:
    TreskManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TreskNative)
};
