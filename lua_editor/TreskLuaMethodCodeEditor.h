#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

#include "lua/TreskLuaCodeSource.h"

class GenericCodeEditorComponent;
class TreskLuaCodeTokeniser;
class TreskLuaMethod;
class TreskLuaMethodEditor;

/** The editor of one open method, in its tab of the script editor: the
    method's code in a document, shown coloured by the Lua tokeniser, stored
    back into the method on save. Every insertion and removal is one undo
    step. Message thread only. */
class TreskLuaMethodCodeEditor : public juce::Component,
                                 public juce::KeyListener,
                                 public juce::CodeDocument::Listener,
                                 public juce::AsyncUpdater,
                                 public juce::Value::Listener,
                                 public TreskLuaCodeSource
{
public:
    TreskLuaMethodCodeEditor (TreskLuaMethodEditor& owner, TreskLuaMethod& method);
    ~TreskLuaMethodCodeEditor() override;

    juce::CodeDocument& getDocument() override { return document; }
    TreskLuaMethod* getMethod() const;
    TreskLuaMethodEditor& getOwner() noexcept { return owner; }
    GenericCodeEditorComponent& getCodeComponent() noexcept { return *codeComponent; }

    /** The method's name as last seen; kept when the method goes. */
    const juce::String& getMethodName() const noexcept { return methodName; }

    /** The method renamed: the tab follows, asynchronously. */
    void triggerRefresh() override { triggerAsyncUpdate(); }

    /** Stores the document as the method's code, then compiles it or notes
        the save. Nothing is marked saved unless the code was stored. */
    void saveAndCompileDocument();
    void saveDocument();

    void toggleMultiLineComment();
    void toggleSingleLineComment();
    void duplicateLine();

    /** Shows line (counted from 1) as the third row, caret at its start; with
        select the line's text (up to 1024 characters) is selected. */
    void goToLine (int line, bool select);

    /** Drops the selection when it is the one goToLine (line, true) made;
        the caret stays at the line's start. */
    void releaseLine (int line);

    /** Scrolls line (counted from 1) to the top and selects its text. */
    void selectLine (int line);

    /** True when the word around the position starts with "http://"; the
        word goes to link when given. */
    bool getUrlAt (int position, juce::String* link = nullptr) const;

    /** The go-to and find strips of the code editor component. */
    void showGoToPanel();
    void showFindPanel (bool withReplace);

    //==========================================================================
    /** False for terms too short or too common to search all methods for:
        fewer than 3 characters after trimming, one repeated character, or
        "and", "the", "for", "with" in any case. */
    static bool isValidSearchTerm (const juce::String& term);

    /** Every match in the document (overlapping ones included), matching
        case when the component's "Match Case" is on. */
    juce::Array<juce::Range<int>> findAllMatches (juce::CodeDocument& document, const juce::String& term);

    /** Appends the result line of that match to the output. */
    void reportSearchResult (juce::CodeDocument& document, const juce::String& methodName, juce::Range<int> range);

    /** Checks the term, then lists its matches in every method of the panel;
        closed methods are opened for the search and closed again unless the
        keep option is on and they had a match. */
    void searchInAllMethods (const juce::String& term);
    void searchInOpenedMethods (const juce::String& term);

    /** Selects the next match after the last one; after the last match
        nothing is selected and the next search starts at the top. */
    void findNextMatch (const juce::String& term, bool matchCase);

    /** Replaces the next match: one undo step. */
    void replaceNextMatch (const juce::String& term, const juce::String& replacement, bool matchCase);

    /** Replaces every match from the top; a replacement is never searched
        again, so a replacement that holds the term ends. */
    void replaceAllMatches (const juce::String& term, const juce::String& replacement, bool matchCase);

    /** Replaces the characters from start to end with the text: one undo
        step. */
    void replaceRange (int start, int end, const juce::String& text);

    /** Replaces every match of the term in the document as one undo step. */
    void replaceAll (const juce::String& term, const juce::String& replacement, bool matchCase);

    int getLastMatchPosition() const noexcept { return lastMatchPosition; }

    /** The hidden toggle that shows the keep-methods-opened option. */
    juce::ToggleButton& getSearchToggle() noexcept { return searchToggle; }

    /** Takes the look of the script editor's state: font, background, line
        numbers and, when includeTextColour, the default text colour. */
    void applyLook (const juce::ValueTree& state, bool includeTextColour);

    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;
    void handleAsyncUpdate() override;
    void valueChanged (juce::Value&) override {}

    /** Whether the document shows the code's lines cut, read-only: the code
        has lines longer than the editor lays out at its font
        (TreskBoundedCodeEditor). */
    bool showsLinesCut() const noexcept { return linesCut; }

private:
    /** Shows the code whole or its lines cut, as the editor's font takes it;
        the tab shows whether it is saved when `refresh` says so. */
    void holdLines (bool refresh = true);
    void save (bool compile);
    void refreshTab (bool afterSave, bool afterCompile);
    /** The characters goToLine selects for that line; empty past the end. */
    juce::Range<int> lineSelection (int line);

    TreskLuaMethodEditor& owner;
    juce::WeakReference<TreskLuaMethod> method;
    juce::String methodName;
    juce::CodeDocument document;
    std::unique_ptr<TreskLuaCodeTokeniser> tokeniser;
    std::unique_ptr<GenericCodeEditorComponent> codeComponent;
    juce::ToggleButton searchToggle { "Hidden Search Tabs" };
    juce::Value keepMethodsOpened;
    int lastMatchPosition = -1;
    bool editingAsOneStep = false;
    bool linesCut = false, changedBeforeCut = false;
    juce::String wholeCode;   // while the lines show cut

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodCodeEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodCodeEditor)
};
