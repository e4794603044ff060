#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class TreskPanelEditor;
class TreskPanelCanvas;
class TreskViewportImpl;
class TreskMagnifierComponent;

/** The canvas column of a panel editor: a scrolling view of the magnified
    canvas, zoomed between 1 % and 1000 %, panned with the hand while the
    space bar is held. */
class TreskPanelViewport : public juce::Component
{
public:
    explicit TreskPanelViewport (TreskPanelEditor& owner);
    ~TreskPanelViewport() override;

    TreskPanelCanvas* getCanvas() const { return canvases.isEmpty() ? nullptr : canvases.getFirst(); }
    double getZoom() const noexcept { return zoom; }

    /** Zooms to z (ignored outside 0.01 ... 10) keeping the canvas point
        under the anchor, given in the scrolling view's coordinates. */
    void setZoom (double z, double anchorX, double anchorY);

    /** Puts up the dragging overlay, or takes it down. */
    void setDragging (bool on);
    bool isDragging() const noexcept { return dragging; }

    TreskViewportImpl& getViewport() { return *viewport; }
    TreskMagnifierComponent& getMagnifier() { return magnifier; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    bool keyStateChanged (bool isKeyDown) override;

    /** Whether the space bar is down now, asked of the system's key state;
        tests replace it. */
    static std::function<bool()> isSpaceBarDown;

private:
    TreskPanelEditor& editor;
    std::unique_ptr<TreskViewportImpl> viewport;
    juce::Array<TreskPanelCanvas*> canvases;
    TreskMagnifierComponent& magnifier;
    bool dragging = false;
    double zoom = 1.0;
    bool scrollBarsShown = true;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelViewport)
};
