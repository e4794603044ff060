#pragma once

#include "app/TreskChildWindowContent.h"
#include "lua/TreskLuaOutputTarget.h"
#include <vector>

class TreskPanel;

/** The script editor of a panel, shown in its tool window, as far as others
    reach it: its window type and name and its output pane. Stand-in until
    the script editor exists; it registers itself with the panel's method
    manager and keeps each text run written to the output. Used on the
    message thread only. */
class TreskLuaMethodEditor : public TreskChildWindowContent,
                             public TreskLuaOutputTarget
{
public:
    explicit TreskLuaMethodEditor (TreskPanel& panel);
    ~TreskLuaMethodEditor() override;

    juce::uint8 getType() override { return 1; }
    juce::String getContentName() override { return "LUA Editor"; }

    struct OutputRun
    {
        juce::String text;
        juce::Colour colour;
    };

    /** Appends the text as one run in that colour to the output pane. */
    void insertOutput (const juce::String& text, juce::Colour colour) override;

    const std::vector<OutputRun>& getOutputRuns() const noexcept { return outputRuns; }

private:
    TreskPanel& panel;
    std::vector<OutputRun> outputRuns;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditor)
};
