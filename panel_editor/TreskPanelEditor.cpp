#include "panel_editor/TreskPanelEditor.h"

#include "foundation/TreskIds.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelNotifier.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelProperties.h"

TreskPanelEditor::TreskPanelEditor (TreskPanel& p, TreskManager& o, const juce::String& windowTitle)
    : panel (p), owner (o), editorTree (TreskIds::uiPanelEditor)
{
    juce::ignoreUnused (owner);
    setName (windowTitle);
    editorTree.setProperty (TreskIds::name, panel.getProperty (TreskIds::name), nullptr);
    editorTree.setProperty (TreskIds::uiPanelEditMode, true, nullptr);
    editorTree.setProperty (TreskIds::uiPanelDisabledOnEdit, false, nullptr);
    editorTree.setProperty (TreskIds::uiPanelInvisibleComponentAlpha, 0.5, nullptr);
    editorTree.setProperty (TreskIds::uiPanelLegacyMode, false, nullptr);
    editorTree.setProperty (TreskIds::uiPanelLookAndFeel, "V4 Light", nullptr);

    selection = std::make_unique<TreskComponentSelection>();
    properties = std::make_unique<TreskPanelProperties> (*this);
    canvas = std::make_unique<TreskPanelCanvas> (*this);
    addAndMakeVisible (*canvas);

    notifier = std::make_unique<TreskPanelNotifier> (*this);
    addChildComponent (*notifier);
    notifier->setAlwaysOnTop (true);
}

TreskPanelEditor::~TreskPanelEditor()
{
    animator.cancelAllAnimations (false);
    masterReference.clear();
}

void TreskPanelEditor::notify (const juce::String& text, int level)
{
    const int time = (int) panel.getProperty (TreskIds::panelMessageTime);
    if (time <= 0)
        return;

    animator.cancelAllAnimations (true);

    notifier->setBounds (0, getHeight() - 28, getWidth(), 20);
    notifier->setAlpha (1.0f);
    notifier->setVisible (true);
    notifier->setNotification (text, level);
    notifier->toFront (false);

    animator.animateComponent (notifier.get(), notifier->getBounds(), 0.0f, time, false, 1.0, 1.0);
}

void TreskPanelEditor::notificationClicked (const juce::MouseEvent&)
{
    animator.cancelAllAnimations (true);
}

void TreskPanelEditor::setProperty (const juce::Identifier& name, const juce::var& value, bool)
{
    editorTree.setProperty (name, value, nullptr);
}

const juce::var& TreskPanelEditor::getProperty (const juce::Identifier& name) const
{
    return editorTree.getProperty (name);
}
