#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

class TreskLuaMethodManager;

/** The script editor of a panel, as far as the method manager reaches it: its
    output pane. Stand-in until the script editor exists; it registers itself
    with the method manager and keeps each text run written to the output.
    Used on the message thread only. */
class TreskLuaMethodEditor
{
public:
    explicit TreskLuaMethodEditor (TreskLuaMethodManager& methods);
    ~TreskLuaMethodEditor();

    struct OutputRun
    {
        juce::String text;
        juce::Colour colour;
    };

    /** Appends the text as one run in that colour to the output pane. */
    void insertOutput (const juce::String& text, juce::Colour colour);

    const std::vector<OutputRun>& getOutputRuns() const noexcept { return outputRuns; }

private:
    std::vector<OutputRun> outputRuns;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditor)
};
