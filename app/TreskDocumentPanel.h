#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "manager/TreskManagerDocuments.h"

class TreskManager;

/** The tabbed area of the main editor: one tab per open panel, showing the
    panel's editor. The tab bar's depth follows treskTabBarDepth (hidden in
    the restricted instance), and every tab carries a close button that asks
    the panel before it goes. */
class TreskDocumentPanel : public juce::MultiDocumentPanel,
                           public juce::Button::Listener,
                           public TreskManagerDocuments
{
public:
    explicit TreskDocumentPanel (TreskManager& owner);
    ~TreskDocumentPanel() override;

    /** The document panel the program's shell made for the manager. */
    static TreskDocumentPanel& of (TreskManager& manager);

    /** Lets the main editor follow the new active panel, then sets up the tabs. */
    void activeDocumentChanged() override;

    /** Always true: panels are asked before their documents are closed. */
    void tryToCloseDocumentAsync (juce::Component*, std::function<void (bool)> callback) override;
    bool tryToCloseDocument (juce::Component*) override { return true; }

    void resized() override;

    /** Posts the close of the button's tab: closing deletes the tab that
        holds the button. */
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    /** The tab bar's depth and scale, and one fresh close button per tab
        carrying its tab's index. */
    void updateTabs() override;

    /** Asks the panel of the tab at that index and closes it when it may go;
        nothing for an index that names no panel editor's tab. */
    void closeTab (int tabIndex);

    bool containsDocument (juce::Component* component) const;

    /** The tab bar's depth: treskTabBarDepth, 0 in the restricted instance. */
    int getTabBarDepth() const;

    /** The room the tabs take around a panel's editor: the tab bar above it
        and a thin outline on the other sides; none while the bar is hidden. */
    juce::BorderSize<int> getDocumentFrame() const;

    void addPanelEditor (TreskPanelEditor& editor) override;
    void closePanelEditor (TreskPanelEditor& editor, bool askFirst) override;
    void closeAllPanelEditors() override;
    bool containsPanelEditor (TreskPanelEditor* editor) const override;
    TreskPanelEditor* getActivePanelEditor() const override;

    static constexpr juce::uint32 tabColour = 0xffd3d3d3;
    static constexpr int tabOutline = 1;

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskDocumentPanel)
};
