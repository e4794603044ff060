#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "panel_editor/TreskModulatorTreePropertyPanel.h"
#include "panel_editor/TreskTreeViewItemListener.h"

class TreskPanel;

/** The modulator list's second face: the panel's whole property tree on the
    left, the properties and XML of the node last clicked on the right. Edits
    here bypass the undo history but leave the panel unsaved. */
class TreskPanelModulatorListTree : public juce::Component,
                                    public TreskTreeViewItemListener
{
public:
    explicit TreskPanelModulatorListTree (TreskPanel& owner);
    ~TreskPanelModulatorListTree() override;

    juce::TreeView& getTree() noexcept { return tree; }
    TreskModulatorTreePropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }

    /** Marks the panel changed, unless it restores. */
    void markChanged();

    void resized() override;

    void itemClicked (juce::ValueTree& node) override;
    juce::String getUniqueName (juce::ValueTree&) override { return {}; }
    void itemMouseDown (const juce::MouseEvent&, juce::ValueTree&) override {}
    void itemDoubleClicked (const juce::MouseEvent&, juce::ValueTree&) override {}
    bool renameRequested (juce::ValueTree&, const juce::String&) override { return false; }

private:
    TreskModulatorTreePropertyPanel propertyPanel;
    juce::TreeView tree;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    juce::StretchableLayoutManager layout;
    TreskPanel& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelModulatorListTree)
};
