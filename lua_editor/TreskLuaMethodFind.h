#pragma once

#include "foundation/TreskBoundedTextEditor.h"

#include <juce_gui_extra/juce_gui_extra.h>

class TreskLuaMethodEditor;

/** The "Find and replace" page of the script editor: finds and replaces in
    the method of the current tab, and searches the open methods or all
    methods, listing every match as a result line in the output. It shows
    the program's one keep-methods-opened option. Message thread only. */
class TreskLuaMethodFind : public juce::Component,
                           public juce::TextEditor::Listener,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener
{
public:
    explicit TreskLuaMethodFind (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodFind() override;

    /** Selects the next match of the find text in the current tab, from one
        character after the last; after the last match nothing, then the
        first again. */
    void findNextMatch();

    /** Replaces the next match: one undo step. */
    void replaceNextMatch();

    /** Replaces every match of the current tab, from the top. */
    void replaceAllMatches();

    juce::Array<juce::Range<int>> findAllMatches (juce::CodeDocument& document);

    void searchInAllMethods();
    void searchInOpenedMethods();

    int getLastMatchPosition() const noexcept { return lastMatchPosition; }

    //==========================================================================
    /** The shared keep-methods-opened option and its label. */
    static juce::Value& getKeepMethodsOpenedValue();
    static juce::String getKeepMethodsOpenedText() { return "Keep methods opened after a match"; }

    /** One result line: "Method: <name>\tline: <n>\tstart: <a>\tend: <b>". */
    static juce::AttributedString makeResultLine (const juce::CodeDocument& document, const juce::String& methodName,
                                                  juce::Range<int> range);

    /** Every match of the term in the text of the document, overlapping ones
        included; the text is read once. */
    static juce::Array<juce::Range<int>> matchesIn (const juce::CodeDocument& document, const juce::String& term,
                                                    bool matchCase);

    /** The search of the open methods (allMethods false) or of every method
        of the panel, reported in the output; methods opened for the search
        are closed again unless keepOpened and they had a match. */
    static void searchAcrossMethods (TreskLuaMethodEditor& editor, const juce::String& term, bool matchCase,
                                     bool allMethods, bool keepOpened);

    //==========================================================================
    void resized() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    TreskBoundedTextEditor findField, replaceField;
    juce::TextButton findButton { "Find" }, nextButton { "Next" }, allButton { "All" };
    juce::Label findLabel { "new label", "Find" }, replaceLabel { "new label", "Replace" };
    juce::ToggleButton caseToggle { "Match Case" };
    juce::ComboBox scopeList;
    juce::ToggleButton keepToggle { getKeepMethodsOpenedText() };

private:
    TreskLuaMethodEditor& owner;
    int lastMatchPosition = -1;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodFind)
};
