/*
 * Runs find and replace for the method editor. The find button, or return in the find field, leads
 * by the chosen scope either to a search in the current editor or to searchAcrossMethods, which
 * writes one line per match to the output area. Replacing acts on the current editor whatever the
 * scope. Stepping from match to match rests on lastMatchPosition, the offset of the last hit,
 * which searches across methods and replace-all reset to -1.
 */
#include "lua_editor/TreskLuaMethodFind.h"

#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskKeepMethodsOpened.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "lua_editor/TreskTextSearch.h"

namespace
{
    void setUpSearchField (juce::TextEditor& field)
    {
        field.setMultiLine (false);
        // Return must not insert a line break, so that the field reports the key to its listener
        // and textEditorReturnKeyPressed can act on it.
        field.setReturnKeyStartsNewLine (false);
        field.setReadOnly (false);
        field.setScrollbarsShown (true);
        field.setCaretVisible (true);
        field.setPopupMenuEnabled (true);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
        field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        field.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
        field.setText ({}, false);
        field.setFont (juce::Font (16.0f, juce::Font::plain));
    }

    void setUpPaneLabel (juce::Label& label)
    {
        label.setFont (juce::Font (16.0f, juce::Font::bold | juce::Font::italic));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }
}

TreskLuaMethodFind::TreskLuaMethodFind (TreskLuaMethodEditor& o) : owner (o)
{
    setName ("TreskLuaMethodFind");

    for (auto* field : { &findField, &replaceField })
    {
        setUpSearchField (*field);
        field->addListener (this);
        addAndMakeVisible (*field);
    }

    const std::pair<juce::TextButton*, juce::uint32> buttons[] = {
        { &findButton, 0xffbababa }, { &nextButton, 0xffcbf2aa }, { &allButton, 0xffa9cfff }
    };
    for (auto [button, colour] : buttons)
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    for (auto* label : { &findLabel, &replaceLabel })
    {
        setUpPaneLabel (*label);
        addAndMakeVisible (*label);
    }

    caseToggle.setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (caseToggle);

    scopeList.setEditableText (false);
    scopeList.setJustificationType (juce::Justification::centredLeft);
    // No item is selected at the start, so the box shows this text while its selected id is 0.
    // buttonClicked therefore treats 0 like 1.
    scopeList.setTextWhenNothingSelected ("Current");
    scopeList.setTextWhenNoChoicesAvailable ({});
    scopeList.addItem ("Current", 1);
    scopeList.addItem ("All Open", 2);
    scopeList.addItem ("All", 3);
    scopeList.addListener (this);
    addAndMakeVisible (scopeList);

    // Ties the toggle to the value behind getKeepMethodsOpenedValue, so a click writes straight
    // into it and searchInAllMethods reads the user's choice from there.
    keepToggle.getToggleStateValue().referTo (getKeepMethodsOpenedValue());
    keepToggle.addListener (this);
    addAndMakeVisible (keepToggle);

    setName ("Search and Replace");
    setSize (424, 64);
}

TreskLuaMethodFind::~TreskLuaMethodFind()
{
    findField.removeListener (this);
    replaceField.removeListener (this);
}

juce::Value& TreskLuaMethodFind::getKeepMethodsOpenedValue()
{
    return TreskKeepMethodsOpened::getValue();
}

//==============================================================================
void TreskLuaMethodFind::resized()
{
    const double w = getWidth();
    // Widths in the top row are fractions of the pane. At the initial 424 pixels 0.3302 gives 140,
    // 0.0991 gives 42 and 0.4505 gives 191, so the find field spans 4 to 144 and its button 144 to
    // 186; the replace field spans 191 to 331, and the two buttons after it end at 373 and 415.
    auto scaled = [w] (double factor) { return juce::roundToInt (factor * w); };

    findField.setBounds (4, 4, scaled (0.3302), 32);
    findButton.setBounds (scaled (0.3302) + 4, 4, scaled (0.0991), 32);
    replaceField.setBounds (scaled (0.4505), 4, scaled (0.3302), 32);
    nextButton.setBounds (scaled (0.4505) + scaled (0.3302), 4, scaled (0.0991), 32);
    allButton.setBounds (scaled (0.0991) + scaled (0.4505) + scaled (0.3302), 4, scaled (0.0991), 32);
    findLabel.setBounds (4, 40, 64, 24);
    caseToggle.setBounds (72, 40, 96, 24);
    scopeList.setBounds (176, 40, 128, 24);
    replaceLabel.setBounds (scaled (0.4505) + 121, 40, 64, 24);
    keepToggle.setBounds (72, 60, 300, 24);
}

void TreskLuaMethodFind::visibilityChanged()
{
    if (isVisible())
    {
        // With the old term selected, the user can type over it at once.
        findField.grabKeyboardFocus();
        findField.selectAll();
    }
}

void TreskLuaMethodFind::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return in the find field goes through the button handler and so obeys the scope; in the
    // replace field it does not look at the scope.
    if (&editor == &findField)
        buttonClicked (&findButton);
    else if (&editor == &replaceField)
        replaceNextMatch();
}

void TreskLuaMethodFind::buttonClicked (juce::Button* button)
{
    if (button == &findButton)
    {
        switch (scopeList.getSelectedId())
        {
            case 0:
            case 1: findNextMatch(); break;
            case 2: searchInOpenedMethods(); break;
            case 3: searchInAllMethods(); break;
            default: break;
        }
    }
    else if (button == &nextButton)
    {
        replaceNextMatch();
    }
    else if (button == &allButton)
    {
        replaceAllMatches();
    }
}

//==============================================================================
void TreskLuaMethodFind::findNextMatch()
{
    auto* codeEditor = owner.getCurrentEditor();
    if (codeEditor == nullptr)
        return;

    auto& document = codeEditor->getDocument();
    const TreskTextSearch search (document.getAllContent(), findField.getText(), caseToggle.getToggleState());
    // Starting one past the last hit moves on to the next; after -1 the start is 0. For 'ab' in
    // 'ab ab' repeated calls give 0, 3, -1 and then 0 again, so the call that finds nothing also
    // rewinds the search.
    const int found = search.find (lastMatchPosition + 1);
    lastMatchPosition = found;

    if (found >= 0)
    {
        auto& component = codeEditor->getCodeComponent();
        // The first move places the caret at the start without selecting, and the second extends
        // the selection to the end, which leaves the match highlighted.
        component.moveCaretTo (juce::CodeDocument::Position (document, found), false);
        component.moveCaretTo (juce::CodeDocument::Position (document, found + search.getTermLength()), true);
    }
}

void TreskLuaMethodFind::replaceNextMatch()
{
    auto* codeEditor = owner.getCurrentEditor();
    if (codeEditor == nullptr)
        return;

    // The search leaves its result in lastMatchPosition; a negative value means no match, and then
    // nothing is replaced.
    findNextMatch();
    if (lastMatchPosition >= 0)
        codeEditor->replaceRange (lastMatchPosition, lastMatchPosition + findField.getText().length(),
                                  replaceField.getText());
}

void TreskLuaMethodFind::replaceAllMatches()
{
    // Offsets from before the replacement no longer fit the text, so stepping restarts at the top.
    lastMatchPosition = -1;

    if (auto* codeEditor = owner.getCurrentEditor())
        codeEditor->replaceAll (findField.getText(), replaceField.getText(), caseToggle.getToggleState());
}

juce::Array<juce::Range<int>> TreskLuaMethodFind::findAllMatches (juce::CodeDocument& document)
{
    lastMatchPosition = -1;
    return matchesIn (document, findField.getText(), caseToggle.getToggleState());
}

void TreskLuaMethodFind::searchInAllMethods()
{
    searchAcrossMethods (owner, findField.getText(), caseToggle.getToggleState(), true,
                         (bool) getKeepMethodsOpenedValue().getValue());
    lastMatchPosition = -1;
}

void TreskLuaMethodFind::searchInOpenedMethods()
{
    searchAcrossMethods (owner, findField.getText(), caseToggle.getToggleState(), false, false);
    lastMatchPosition = -1;
}

//==============================================================================
juce::Array<juce::Range<int>> TreskLuaMethodFind::matchesIn (const juce::CodeDocument& document, const juce::String& term,
                                                             bool matchCase)
{
    juce::Array<juce::Range<int>> matches;
    const TreskTextSearch search (document.getAllContent(), term, matchCase);

    // Advancing by one character, not by the term length, reports overlapping matches too: 'aa' in
    // 'aaaa' gives 0-2, 1-3 and 2-4.
    for (int at = search.find (0); at >= 0; at = search.find (at + 1))
        matches.add ({ at, at + search.getTermLength() });

    return matches;
}

juce::AttributedString TreskLuaMethodFind::makeResultLine (const juce::CodeDocument& document,
                                                           const juce::String& methodName, juce::Range<int> range)
{
    const juce::Font font;
    const juce::Colour label (0xff000000), name (0xff0000ff), number (0xff006400);
    const int line = juce::CodeDocument::Position (document, range.getStart()).getLineNumber() + 1;

    juce::AttributedString text;
    text.append ("Method: ", font, label);
    text.append (methodName, font, name);
    text.append ("\tline: ", font, label);
    text.append (juce::String (line), font, number);
    text.append ("\tstart: ", font, label);
    text.append (juce::String (range.getStart()), font, number);
    text.append ("\tend: ", font, label);
    text.append (juce::String (range.getEnd()), font, number);
    return text;
}

void TreskLuaMethodFind::searchAcrossMethods (TreskLuaMethodEditor& editor, const juce::String& term, bool matchCase,
                                              bool allMethods, bool keepOpened)
{
    auto& area = editor.getEditArea();
    auto& tabs = area.getMethodTabs();

    // With no open tab there is nothing to search, and not even the heading is written.
    if (! allMethods && tabs.getNumTabs() == 0)
        return;

    area.insertOutput ("\n\nSearching for: \"" + term + "\" in all " + (allMethods ? "methods" : "opened methods")
                           + " (double click line to jump)\n",
                       juce::Colour (0xff00008b));

    auto report = [&area, &term, matchCase] (TreskLuaMethodCodeEditor& codeEditor, const juce::String& name)
    {
        auto& document = codeEditor.getDocument();
        const auto matches = matchesIn (document, term, matchCase);
        for (const auto& range : matches)
            area.insertOutput (makeResultLine (document, name, range));
        return ! matches.isEmpty();
    };

    if (allMethods)
    {
        if (auto* methods = editor.getMethodManager())
        {
            for (int i = 0; i < methods->getNumMethods(); ++i)
            {
                auto* method = methods->getMethodByIndex (i);
                if (method == nullptr)
                    continue;

                const auto name = method->getName();
                // A method that is already open is searched as its editor now holds it, and its
                // tab is left open whatever keepOpened says.
                if (auto* open = dynamic_cast<TreskLuaMethodCodeEditor*> (method->getCodeEditor()))
                {
                    report (*open, name);
                    continue;
                }

                // The search reads a code editor's document, so a closed method gets a tab for the
                // time of its search. It is also selected, because the close below goes by the
                // current tab index.
                editor.createMethodTab (*method);
                editor.selectMethodTab (*method);

                auto* opened = editor.findCodeEditorForMethod (*method);
                const bool found = opened != nullptr && report (*opened, name);

                // The new tab stays only if tabs are to be kept and this method had a match; with
                // keepOpened true and no match it is closed.
                if (! keepOpened || ! found)
                    editor.closeTab (tabs.getCurrentTabIndex());
            }
        }
    }
    else
    {
        for (int i = 0; i < tabs.getNumTabs(); ++i)
        {
            if (auto* codeEditor = dynamic_cast<TreskLuaMethodCodeEditor*> (tabs.getTabContentComponent (i)))
            {
                auto name = tabs.getTabNames()[i];
                // Cuts one trailing asterisk from the tab title, so 'init*' is reported as 'init'.
                if (name.endsWithChar ('*'))
                    name = name.dropLastCharacters (1);

                report (*codeEditor, name);
            }
        }
    }

    area.showOutputTab();
}
