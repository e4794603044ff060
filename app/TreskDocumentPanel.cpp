/*
 * Shows panel editors as tabs and keeps the tab bar and its close buttons in step with the
 * manager's settings. A change of the active document leads to updateTabs, which gives every tab a
 * new close button holding its index; a click posts closeTab, which finds the editor by that
 * index, asks its panel and has the manager remove it. The remaining methods put the manager's
 * documents interface on top of juce::MultiDocumentPanel.
 */
#include "app/TreskDocumentPanel.h"

#include "app/TreskDocumentPanelCloseButton.h"
#include "app/TreskEditor.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "foundation/TreskNumbers.h"

TreskDocumentPanel::TreskDocumentPanel (TreskManager& o) : owner (o)
{
    setSize (600, 400);
    setBackgroundColour (juce::Colour (tabColour).darker (0.2f));
}

TreskDocumentPanel::~TreskDocumentPanel() = default;

TreskDocumentPanel& TreskDocumentPanel::of (TreskManager& manager)
{
    auto* documents = dynamic_cast<TreskDocumentPanel*> (manager.getDocuments());
    jassert (documents != nullptr);   // a manager built with the program's shell
    return *documents;
}

void TreskDocumentPanel::activeDocumentChanged()
{
    if (auto* editor = dynamic_cast<TreskEditor*> (getParentComponent()))
        editor->updateLookAndFeel();

    updateTabs();
}

void TreskDocumentPanel::updateTabs()
{
    // There may be no tabbed component, for example while no document is open.
    auto* tabs = getCurrentTabbedComponent();
    if (tabs == nullptr)
        return;

    auto& bar = tabs->getTabbedButtonBar();
    const bool restricted = owner.getInstanceMode() == TreskManager::InstanceSingleRestriced;
    const int depth = getTabBarDepth();

    // At 1.0 the tabs keep their full width and those without room move to the bar's extra menu;
    // 0.0 lets them shrink without limit.
    bar.setMinimumTabScaleFactor (restricted ? 0.0 : 1.0);

    // Without a tab bar the panel's editor fills the whole area, no outline
    // around it.
    tabs->setOutline (getDocumentFrame().getLeft());

    if (tabs->getTabBarDepth() != depth)
    {
        tabs->setTabBarDepth (depth);
        tabs->resized();
    }

    bar.resized();

    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* tabButton = bar.getTabButton (i);

        int index = -1;
        for (int j = bar.getNumTabs(); --j >= 0;)
        {
            if (bar.getTabButton (j) == tabButton)
            {
                index = j;
                break;
            }
        }

        auto* closeButton = new TreskDocumentPanelCloseButton();
        closeButton->addListener (this);
        closeButton->setSize (20, 20);
        closeButton->getProperties().set ("index", index);
        closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        // The tab button owns it and deletes the one it had.
        tabButton->setExtraComponent (closeButton, juce::TabBarButton::afterText);
    }
}

int TreskDocumentPanel::getTabBarDepth() const
{
    if (owner.getInstanceMode() == TreskManager::InstanceSingleRestriced)
        return 0;

    return TreskNumbers::toInt (owner.getManagerTree().getProperty (TreskIds::treskTabBarDepth), 0, 0, TreskNumbers::maxPixels);
}

juce::BorderSize<int> TreskDocumentPanel::getDocumentFrame() const
{
    const int depth = getTabBarDepth();
    const int outline = depth > 0 ? tabOutline : 0;
    // The order is top, left, bottom, right: a depth of 30 gives 30, 1, 1, 1, and a depth of 0
    // gives no frame at all.
    return { depth, outline, outline, outline };
}

void TreskDocumentPanel::tryToCloseDocumentAsync (juce::Component*, std::function<void (bool)> callback)
{
    // The callback may be empty; otherwise it is answered at once, before this returns.
    if (callback != nullptr)
        callback (true);
}

void TreskDocumentPanel::resized()
{
    juce::MultiDocumentPanel::resized();
}

void TreskDocumentPanel::buttonClicked (juce::Button* button)
{
    // Read now, since the button may be gone by the time the posted call runs; the safe pointer
    // covers the same case for the panel.
    const int index = (int) button->getProperties().getWithDefault ("index", -1);

    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<TreskDocumentPanel> (this), index]
    {
        if (self != nullptr)
            self->closeTab (index);
    });
}

void TreskDocumentPanel::closeTab (int tabIndex)
{
    auto* tabs = getCurrentTabbedComponent();
    if (tabs == nullptr)
        return;

    auto* editor = dynamic_cast<TreskPanelEditor*> (tabs->getTabContentComponent (tabIndex));
    if (editor == nullptr)
        return;

    // An editor for which the manager finds no panel stays open, as does one whose panel refuses.
    if (auto* panel = owner.getPanelForEditor (editor))
        if (panel->canClose (true))
            owner.removePanel (editor);
}

bool TreskDocumentPanel::containsDocument (juce::Component* component) const
{
    for (int i = 0; i < getNumDocuments(); ++i)
        if (getDocument (i) == component)
            return true;

    return false;
}

void TreskDocumentPanel::addPanelEditor (TreskPanelEditor& editor)
{
    // The last argument hands over ownership: the editor is deleted when its document is removed.
    addDocument (&editor, juce::Colour (tabColour), true);
}

void TreskDocumentPanel::closePanelEditor (TreskPanelEditor& editor, bool askFirst)
{
    // Asking first leads to tryToCloseDocumentAsync, which agrees, so the document goes either
    // way.
    closeDocumentAsync (&editor, askFirst, nullptr);
}

void TreskDocumentPanel::closeAllPanelEditors()
{
    closeAllDocumentsAsync (false, nullptr);
}

bool TreskDocumentPanel::containsPanelEditor (TreskPanelEditor* editor) const
{
    return containsDocument (editor);
}

TreskPanelEditor* TreskDocumentPanel::getActivePanelEditor() const
{
    // Null when no document is active or the active one is no panel editor.
    return dynamic_cast<TreskPanelEditor*> (getActiveDocument());
}
