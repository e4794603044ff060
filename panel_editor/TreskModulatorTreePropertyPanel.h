#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panel_editor/TreskModulatorTreeXmlEditor.h"

class TreskPanelModulatorListTree;

/** The right side of the modulator tree: one text row per property of the
    node last clicked, and below them the node as XML. */
class TreskModulatorTreePropertyPanel : public juce::Component
{
public:
    explicit TreskModulatorTreePropertyPanel (TreskPanelModulatorListTree& owner);
    ~TreskModulatorTreePropertyPanel() override;

    /** Shows the node's XML and one row per property, in the node's order. */
    void showNode (const juce::ValueTree& node);

    juce::PropertyPanel& getPropertyRows() noexcept { return rows; }
    TreskModulatorTreeXmlEditor& getXmlEditor() noexcept { return xmlEditor; }

    void resized() override;

private:
    juce::PropertyPanel rows;
    TreskModulatorTreeXmlEditor xmlEditor;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    juce::StretchableLayoutManager layout;
    TreskPanelModulatorListTree& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorTreePropertyPanel)
};
