/*
 * Declares clipboard text access as two pure virtual calls, so an implementation must define both.
 */
#pragma once

#include <juce_core/juce_core.h>
#include "foundation/TreskSeam.h"

/** The system clipboard's text. */
class TreskClipboard : public TreskSeam<TreskClipboard>
{
public:
    virtual ~TreskClipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;
};
