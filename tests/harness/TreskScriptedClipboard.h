/*
 * Keeps copied text in a public string that tests can set or read directly.
 */
#pragma once

#include "foundation/TreskClipboard.h"

/** An in-memory clipboard. */
class TreskScriptedClipboard : public TreskClipboard
{
public:
    void copyText (const juce::String& t) override { text = t; }
    juce::String getText() override { return text; }

    juce::String text;
};
