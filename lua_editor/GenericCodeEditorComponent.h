#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

#include "foundation/TreskBoundedCodeEditor.h"
#include "foundation/TreskBoundedTextEditor.h"

class TreskLuaMethodCodeEditor;
class TreskLuaMethodEditor;

/** The code editor component inside a method code editor: the framework's
    code editor over the owner's document, with a find strip that floats in
    the top right corner and a go-to-line strip in the bottom right corner,
    both made on demand. Its lines are held to the bounds of the framework's
    drawing (TreskBoundedCodeEditor). */
class GenericCodeEditorComponent : public TreskBoundedCodeEditor
{
public:
    GenericCodeEditorComponent (TreskLuaMethodCodeEditor& owner, juce::CodeDocument& document,
                                juce::CodeTokeniser* tokeniser);
    ~GenericCodeEditorComponent() override;

    TreskLuaMethodCodeEditor& getOwner() noexcept { return owner; }

    //==========================================================================
    /** The find strip: a search field, the target box ("Current", "All
        Open", "All"), "Match Case", previous and next, and on demand a
        replace row. */
    class FindPanel : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
    {
    public:
        FindPanel();
        ~FindPanel() override;

        /** Adds (or renews) the replace field with its two buttons. */
        void addReplaceRow();
        bool hasReplaceRow() const noexcept { return replaceField != nullptr; }

        /** Searches by the target box: in this editor, the open methods or all. */
        void doSearch();

        void resized() override;
        void paint (juce::Graphics& g) override;

        void textEditorTextChanged (juce::TextEditor& editor) override;
        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox* box) override;

        TreskBoundedTextEditor searchField;
        juce::Label findLabel;
        juce::ToggleButton matchCase { "Match Case" };
        juce::TextButton previousButton { "<" }, nextButton { ">" };
        juce::ArrowButton arrow { {}, 0.0, juce::Colours::white };
        juce::ComboBox targetBox, scopeBox;

        std::unique_ptr<TreskBoundedTextEditor> replaceField;
        std::unique_ptr<juce::Label> replaceLabel;
        std::unique_ptr<juce::TextButton> replaceNextButton, replaceAllButton;

    private:
        GenericCodeEditorComponent* findCodeEditor() const;

        JUCE_DECLARE_NON_COPYABLE (FindPanel)
    };

    /** The go-to-line strip: up to five digits and an arrow. */
    class GoToPanel : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener
    {
    public:
        GoToPanel();
        ~GoToPanel() override;

        void resized() override;
        void paint (juce::Graphics& g) override;

        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
        void buttonClicked (juce::Button* button) override;

        juce::TextEditor input;
        juce::Label goToLabel;
        juce::ArrowButton arrow { {}, 0.0, juce::Colours::white };

    private:
        void goToTypedLine();
        GenericCodeEditorComponent* findCodeEditor() const;

        JUCE_DECLARE_NON_COPYABLE (GoToPanel)
    };

    //==========================================================================
    /** Shows the find strip (made when missing) with the script editor's last
        settings; with withReplace also its replace row. The search field
        takes the keyboard focus. */
    void showFindPanel (bool withReplace);
    void showGoToPanel();
    void hideFindPanel();
    void hideGoToPanel();

    FindPanel* getFindPanel() const noexcept { return findPanel.get(); }
    GoToPanel* getGoToPanel() const noexcept { return goToPanel.get(); }

    /** Finds the search text line by line from the selection, wrapping at
        the end (or the start), and selects it. */
    void findText (bool forward, bool skipSelection);

    /** The find strip's search text, or the selected text without a strip. */
    juce::String getSearchText() const;

    /** True when searches match case: the "Match Case" state, read again
        from the find strip while there is one. */
    bool getCaseFlag();

    // For callers that hold only the component.
    void searchInOpenedMethods (const juce::String& term);
    void searchInAllMethods (const juce::String& term);
    void replaceNextMatch (const juce::String& term, const juce::String& replacement, bool matchCase);
    void replaceAllMatches (const juce::String& term, const juce::String& replacement, bool matchCase);
    void goToLine (int line);

    /** Leaves Control+Tab to the script editor. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void handleEscapeKey() override;

    TreskLuaMethodEditor& getScriptEditor();

private:
    void layOutPanels();

    TreskLuaMethodCodeEditor& owner;
    std::unique_ptr<FindPanel> findPanel;
    std::unique_ptr<GoToPanel> goToPanel;
    bool caseFlag = true;

    JUCE_DECLARE_NON_COPYABLE (GenericCodeEditorComponent)
};
