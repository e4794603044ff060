#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The hexadecimal text of a colour editor. While it is edited it takes at
    most eight hexadecimal digits, and its selection stands out from the
    colour behind it. */
class TreskColourLabel : public juce::Label
{
public:
    using juce::Label::Label;

    /** The characters an edit accepts. */
    static constexpr const char* allowedCharacters = "ABCDEFabcdef01234567890";

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskColourLabel)
};
