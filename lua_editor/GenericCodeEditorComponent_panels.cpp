// The find and go-to strips of the generic code editor.
#include "lua_editor/GenericCodeEditorComponent.h"

#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditor.h"

namespace
{
    /** Both strips: a dark translucent rounded box with a light outline. */
    void paintStripBackground (juce::Component& strip, juce::Graphics& g)
    {
        // Inset by one pixel on each side, so that the outline is not cut off at the component's
        // edge.
        const auto area = juce::Rectangle<int> (1, 1, strip.getWidth() - 2, strip.getHeight() - 2).toFloat();
        // An alpha of 153 out of 255 is 60 percent, which lets the code beneath show through; the
        // outline's 204 is 80 percent.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 204));
        g.drawRoundedRectangle (area, 8.0f, 1.0f);
    }
}

//==============================================================================
GenericCodeEditorComponent::FindPanel::FindPanel()
{
    // The strip itself takes no keyboard focus; its fields do, and showFindPanel gives it to the
    // search field.
    setWantsKeyboardFocus (false);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    searchField.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff000000));
    searchField.addListener (this);
    addAndMakeVisible (searchField);

    findLabel.setText ("Find:", juce::dontSendNotification);
    findLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    // An attached label follows its field, so resized() never places it; the field's left margin
    // of 45 pixels is the room it gets.
    findLabel.attachToComponent (&searchField, true);

    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId,
                     juce::ToggleButton::tickDisabledColourId })
        matchCase.setColour (id, juce::Colour (0xffffff00));
    // Only a starting value: showFindPanel overwrites it from the settings, and does so without
    // notifying as well.
    matchCase.setToggleState (false, juce::dontSendNotification);
    matchCase.addListener (this);
    addAndMakeVisible (matchCase);

    previousButton.setTooltip ("Search Previous");
    previousButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    previousButton.setWantsKeyboardFocus (true);
    previousButton.addListener (this);
    addAndMakeVisible (previousButton);

    nextButton.setTooltip ("Search Next");
    nextButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    nextButton.setWantsKeyboardFocus (true);
    nextButton.addListener (this);
    addAndMakeVisible (nextButton);

    arrow.addListener (this);
    addAndMakeVisible (arrow);

    targetBox.setEditableText (false);
    targetBox.setJustificationType (juce::Justification::centredLeft);
    // Ids count from 1 but doSearch() switches on the index, which counts from 0, so "Current" is
    // id 1 here and case 0 there. The order must agree with that switch, and the texts themselves
    // are what the settings store.
    targetBox.addItemList ({ "Current", "All Open", "All" }, 1);
    targetBox.setSelectedId (1, juce::dontSendNotification);
    targetBox.addListener (this);
    addAndMakeVisible (targetBox);

    // Kept but never shown: it never changes and never notifies.
    scopeBox.setEditableText (false);
    scopeBox.setJustificationType (juce::Justification::centredLeft);
    scopeBox.addItemList ({ "Editor", "Output", "Methods" }, 1);
    scopeBox.setSelectedId (1, juce::dontSendNotification);
    scopeBox.setEnabled (false);
}

GenericCodeEditorComponent::FindPanel::~FindPanel()
{
    // The replace field exists only once addReplaceRow() has run, hence the test.
    if (replaceField != nullptr)
        replaceField->removeListener (this);
    searchField.removeListener (this);
}

// Builds the whole row anew on each call, so text typed into an earlier replace field is lost. The
// listener is taken off the old field before that field is destroyed by the assignment below, and
// the label goes before the field it is attached to.
void GenericCodeEditorComponent::FindPanel::addReplaceRow()
{
    if (replaceField != nullptr)
        replaceField->removeListener (this);

    replaceLabel.reset();
    replaceNextButton.reset();
    replaceAllButton.reset();

    replaceField = std::make_unique<TreskBoundedTextEditor>();
    replaceField->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff000000));
    replaceField->addListener (this);
    addAndMakeVisible (*replaceField);

    replaceLabel = std::make_unique<juce::Label> (juce::String(), "Replace:");
    replaceLabel->setFont (juce::Font (13.0f, juce::Font::plain));
    replaceLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    replaceLabel->attachToComponent (replaceField.get(), true);

    replaceNextButton = std::make_unique<juce::TextButton> (">");
    replaceNextButton->setTooltip ("Replace Next");
    replaceNextButton->setConnectedEdges (juce::Button::ConnectedOnRight);
    replaceNextButton->addListener (this);
    addAndMakeVisible (*replaceNextButton);

    replaceAllButton = std::make_unique<juce::TextButton> ("A");
    replaceAllButton->setTooltip ("Replace all in current");
    replaceAllButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    replaceAllButton->addListener (this);
    addAndMakeVisible (*replaceAllButton);

    // The strip's own size has not changed, so no layout follows by itself: the new controls would
    // keep an empty size and the lower row would not move down to make room.
    resized();
}

void GenericCodeEditorComponent::FindPanel::resized()
{
    const int w = getWidth();
    // In a strip of the full 260 pixels the field is 170 wide and ends at 215, which puts the
    // arrow at 220 to 250.
    searchField.setBounds (45, 5, w - 90, 24);
    arrow.setBounds (searchField.getRight() + 5, 6, 30, 24);

    // Top of the lower row: 35 without a replace row, 65 with one. At 65 its controls end at 89,
    // inside the height of 100 that layOutPanels() gives the strip.
    int y = 35;
    if (replaceField != nullptr)
    {
        replaceField->setBounds (45, 35, w - 90, 24);
        // Both buttons fit in the right margin of 45 pixels: in a strip 260 wide they cover 215 to
        // 235 and 235 to 255.
        replaceNextButton->setBounds (replaceField->getRight(), 35, 20, 24);
        replaceAllButton->setBounds (replaceNextButton->getRight(), 35, 20, 24);
        y = 65;
    }

    // The target box stands where the hidden scope box ends (it has no size).
    matchCase.setBounds (5, y, 75, 22);
    // With the scope box's right edge at 0 the target box covers 75 to 165, the previous button
    // 165 to 180 and the next button 180 to 195.
    targetBox.setBounds (scopeBox.getRight() + 75, y, 90, 24);
    previousButton.setBounds (targetBox.getRight(), y, 15, 24);
    nextButton.setBounds (previousButton.getRight(), y, 15, 24);
}

void GenericCodeEditorComponent::FindPanel::paint (juce::Graphics& g)
{
    paintStripBackground (*this, g);
}

GenericCodeEditorComponent* GenericCodeEditorComponent::FindPanel::findCodeEditor() const
{
    // Looks the editor up through the parents on each call, so the result is null while the strip
    // is not inside one; the callers test for that.
    return findParentComponentOfClass<GenericCodeEditorComponent>();
}

void GenericCodeEditorComponent::FindPanel::doSearch()
{
    auto* codeEditor = findCodeEditor();
    if (codeEditor == nullptr)
        return;

    // The index is -1 when the box shows a text that is none of its items, as it may after
    // showFindPanel restores a stored target; then nothing is searched.
    switch (targetBox.getSelectedItemIndex())
    {
        case 0: codeEditor->findText (true, true); break;
        case 1: codeEditor->getOwner().searchInOpenedMethods (searchField.getText()); break;
        case 2: codeEditor->getOwner().searchInAllMethods (searchField.getText()); break;
        default: break;
    }
}

void GenericCodeEditorComponent::FindPanel::textEditorTextChanged (juce::TextEditor&)
{
    if (auto* codeEditor = findCodeEditor())
    {
        // Searching from the start of the selection keeps a growing term in place: with "fo"
        // selected in "foo", typing another 'o' selects "foo" right there instead of a later
        // match.
        codeEditor->findText (true, false);
        // Kept for the next time the strip is shown. An emptied field is stored too, although
        // findText() does nothing for an empty term.
        codeEditor->getScriptEditor().getFindSettings().lastSearchText = searchField.getText();
    }
}

void GenericCodeEditorComponent::FindPanel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto* codeEditor = findCodeEditor();
    if (codeEditor == nullptr)
        return;

    // Return in the search field goes by the target box, while in the replace field it replaces
    // the next match whatever the target. Without a replace row the pointer compared is null and
    // equals no sender.
    if (&editor == &searchField)
        doSearch();
    else if (&editor == replaceField.get())
        codeEditor->getOwner().replaceNextMatch (searchField.getText(), replaceField->getText(), matchCase.getToggleState());
}

void GenericCodeEditorComponent::FindPanel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Deletes this strip: nothing may follow.
    if (auto* codeEditor = findCodeEditor())
        codeEditor->hideFindPanel();
}

void GenericCodeEditorComponent::FindPanel::buttonClicked (juce::Button* button)
{
    auto* codeEditor = findCodeEditor();
    if (codeEditor == nullptr)
        return;

    // Empty without a replace row, which does no harm to the other buttons: only the two replace
    // buttons use it, and they are made together with the field.
    const auto replacement = replaceField != nullptr ? replaceField->getText() : juce::String();

    // Next and previous stay in this editor whatever the target box says; only the arrow goes by
    // it. Next starts behind the selection to get past the current match, previous starts from its
    // beginning.
    if (button == &nextButton)
        codeEditor->findText (true, true);
    else if (button == &previousButton)
        codeEditor->findText (false, false);
    else if (button == &arrow)
        doSearch();
    else if (button == replaceNextButton.get())
        codeEditor->getOwner().replaceNextMatch (searchField.getText(), replacement, matchCase.getToggleState());
    else if (button == replaceAllButton.get())
        codeEditor->getOwner().replaceAllMatches (searchField.getText(), replacement, matchCase.getToggleState());
    else if (button == &matchCase)
        codeEditor->getScriptEditor().getFindSettings().matchCase = matchCase.getToggleState();
}

void GenericCodeEditorComponent::FindPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &targetBox)
        return;

    // The text is stored rather than the index, because showFindPanel restores the box by text.
    if (auto* codeEditor = findCodeEditor())
        codeEditor->getScriptEditor().getFindSettings().target = targetBox.getText();
}

//==============================================================================
GenericCodeEditorComponent::GoToPanel::GoToPanel()
{
    setWantsKeyboardFocus (false);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    input.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff000000));
    // Five digits keep the number at 99999 or below, so reading it as an int cannot overflow, and
    // no minus sign can be typed.
    input.setInputRestrictions (5, "1234567890");
    input.addListener (this);
    addAndMakeVisible (input);

    goToLabel.setText ("Go To:", juce::dontSendNotification);
    goToLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    goToLabel.attachToComponent (&input, true);

    arrow.addListener (this);
    addAndMakeVisible (arrow);
}

GenericCodeEditorComponent::GoToPanel::~GoToPanel()
{
    input.removeListener (this);
}

void GenericCodeEditorComponent::GoToPanel::resized()
{
    // In a strip of 160 pixels the field is 70 wide and ends at 115, which leaves 120 to 150 for
    // the arrow.
    input.setBounds (45, 5, getWidth() - 90, 24);
    arrow.setBounds (input.getRight() + 5, 6, 30, 24);
}

void GenericCodeEditorComponent::GoToPanel::paint (juce::Graphics& g)
{
    paintStripBackground (*this, g);
}

GenericCodeEditorComponent* GenericCodeEditorComponent::GoToPanel::findCodeEditor() const
{
    return findParentComponentOfClass<GenericCodeEditorComponent>();
}

// Shared by the Return key and the arrow. An empty field reads as 0, and that number is handed to
// the owner as it is.
void GenericCodeEditorComponent::GoToPanel::goToTypedLine()
{
    // Going to the line deletes this strip: nothing may follow.
    if (auto* codeEditor = findCodeEditor())
        codeEditor->getOwner().goToLine (input.getText().getIntValue(), false);
}

void GenericCodeEditorComponent::GoToPanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    goToTypedLine();
}

void GenericCodeEditorComponent::GoToPanel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Destroys this strip, so nothing may use its members after the call.
    if (auto* codeEditor = findCodeEditor())
        codeEditor->hideGoToPanel();
}

void GenericCodeEditorComponent::GoToPanel::buttonClicked (juce::Button*)
{
    // The sender needs no check, as the arrow is the only button this strip listens to.
    goToTypedLine();
}
