/*
 * Passes text to and from the desktop clipboard through JUCE's static clipboard functions.
 */
#include "app/TreskSystemClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

void TreskSystemClipboard::copyText (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String TreskSystemClipboard::getText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}
