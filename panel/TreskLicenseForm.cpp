/*
 * Lays out a fixed-size form for pasting text and closes the modal window around it on OK. The
 * pasted text stays in the editor, where the caller reads it. A short timer, started when the form
 * gets a new parent, moves the keyboard focus to the editor once the form is visible.
 */
#include "panel/TreskLicenseForm.h"

namespace
{
    constexpr int margin = 10;
    constexpr int iconSize = 32;
    constexpr int editorWidth = 400;
    constexpr int editorHeight = 300;
    constexpr int buttonHeight = 26;
}

TreskLicenseForm::TreskLicenseForm()
{
    message.setText ("Paste your license below", juce::dontSendNotification);
    addAndMakeVisible (message);

    editor.setMultiLine (true, false);
    editor.setReturnKeyStartsNewLine (true);
    editor.setTabKeyUsedAsCharacter (true);
    editor.setScrollbarsShown (true);
    addAndMakeVisible (editor);

    ok.onClick = [this]
    {
        auto* window = getTopLevelComponent();
        // Without a parent the top-level component is the form itself, and there is no window to
        // end.
        if (window != this && window->isCurrentlyModal())
            window->exitModalState (1);
    };
    addAndMakeVisible (ok);

    // This gives 420 by 398 pixels: the button starts at 362, ends at 388 and leaves one margin
    // below.
    setSize (editorWidth + 2 * margin, iconSize + editorHeight + buttonHeight + 4 * margin);
}

void TreskLicenseForm::paint (juce::Graphics& g)
{
    // The information icon: a blue disc with an "i".
    const juce::Rectangle<float> icon ((float) margin, (float) margin, (float) iconSize, (float) iconSize);
    g.setColour (juce::Colour (0xff3a7bd5));
    g.fillEllipse (icon);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) iconSize * 0.7f, juce::Font::bold));
    g.drawText ("i", icon, juce::Justification::centred);
}

void TreskLicenseForm::resized()
{
    message.setBounds (margin * 2 + iconSize, margin, getWidth() - 3 * margin - iconSize, iconSize);
    editor.setBounds (margin, iconSize + 2 * margin, editorWidth, editorHeight);
    ok.setBounds ((getWidth() - 80) / 2, editor.getBottom() + margin, 80, buttonHeight);
}

void TreskLicenseForm::parentHierarchyChanged()
{
    // The window that holds the form shows a moment later.
    startTimer (50);
}

void TreskLicenseForm::timerCallback()
{
    // The timer keeps running until the form shows, since a hidden component cannot take the
    // focus.
    if (! isShowing())
        return;

    stopTimer();
    editor.grabKeyboardFocus();
}
