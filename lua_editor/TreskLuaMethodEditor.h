#pragma once

#include "app/TreskChildWindowContent.h"
#include "lua/TreskLuaOutputTarget.h"
#include <vector>

class TreskPanel;
class TreskLuaMethodCodeEditor;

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

    TreskPanel& getOwner() noexcept { return panel; }

    //==========================================================================
    // What the program's commands reach. Stand-ins until the method tabs, the
    // lower tabs and the code editor settings exist: there are no method tabs,
    // so there is never a current code editor.

    /** The code editor of the selected method tab; null when none is selected. */
    TreskLuaMethodCodeEditor* getCurrentEditor() { return nullptr; }

    /** The index of the selected method tab; -1 when none is selected. */
    int getSelectedTabIndex() const noexcept { return -1; }

    /** Closes that tab, asking first about unsaved changes; false when the
        user declines. */
    bool closeTab (int tabIndex);

    /** Closes every tab; stops when the user declines. */
    void closeAllTabs();

    void saveAndCompileAll();

    /** Converts the panel's methods to files after asking. */
    void convertToFiles();

    /** Adds or removes the "*" of that editor's tab. */
    void setTabModified (TreskLuaMethodCodeEditor* codeEditor);

    /** Re-colours the tabs by their compile state. */
    void updateTabs();

    /** Selects a tab of the lower tabs: 0 output, 2 debugger, 3 console. */
    void selectLowerTab (int index) { selectedLowerTab = index; }
    int getSelectedLowerTab() const noexcept { return selectedLowerTab; }

    /** Empties the output pane. */
    void clearOutput() { outputRuns.clear(); }

private:
    TreskPanel& panel;
    std::vector<OutputRun> outputRuns;
    int selectedLowerTab = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditor)
};
