#pragma once

#include "panel_editor/TreskViewport.h"

class TreskPanelViewport;

/** The scrolling view of the panel editor's column: the wheel with Control
    or Alt zooms the canvas around the mouse, otherwise it scrolls. */
class TreskViewportImpl : public TreskViewport,
                          public juce::KeyListener
{
public:
    explicit TreskViewportImpl (TreskPanelViewport& owner);

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    using TreskViewport::keyPressed;
    using juce::Component::keyStateChanged;

private:
    TreskPanelViewport& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskViewportImpl)
};
