#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Each character as a window's peer hands a typed key on. */
inline void typeKeys (juce::ComponentPeer& peer, const juce::String& text)
{
    for (auto c : text)
        peer.handleKeyPress (juce::KeyPress ((int) c, {}, c));
}
