#pragma once

#include "foundation/TreskClipboard.h"

/** The clipboard of the desktop, through the framework. */
class TreskSystemClipboard : public TreskClipboard
{
public:
    void copyText (const juce::String& text) override;
    juce::String getText() override;
};
