#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the method manager writes script errors for the user to read: the
    output pane of the panel's script editor. Used on the message thread only. */
class TreskLuaOutputTarget
{
public:
    virtual ~TreskLuaOutputTarget() = default;

    /** Appends the text as one run in that colour. */
    virtual void insertOutput (const juce::String& text, juce::Colour colour) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaOutputTarget)
};
