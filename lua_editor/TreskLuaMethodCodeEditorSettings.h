#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskLuaMethodEditor;

/** The code editor preferences: a font and the colours of the background,
    the line-number background and the line-number text. Stand-in until the
    font chooser, the colour lists and the preview exist: it offers the
    script editor's present choices, or the defaults. */
class TreskLuaMethodCodeEditorSettings : public juce::Component
{
public:
    explicit TreskLuaMethodCodeEditorSettings (TreskLuaMethodEditor& owner);

    juce::Font getFont() const { return font; }
    juce::Colour getBackgroundColour() const { return background; }
    juce::Colour getLineNumbersBackgroundColour() const { return lineNumbersBackground; }
    juce::Colour getLineNumbersColour() const { return lineNumbers; }

private:
    juce::Font font;
    juce::Colour background, lineNumbersBackground, lineNumbers;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodCodeEditorSettings)
};
