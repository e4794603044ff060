#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** Colours each log line by the level tag at its start: the token types are
    the log levels, 10 a bracketed tag that names none. */
class TreskLogViewerTokeniser : public juce::CodeTokeniser
{
public:
    enum { unknownTag = 10 };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
