#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** Holds the canvas and puts a scale on it, taking the scaled size itself
    so that the scrolling view sees the zoomed content. */
class TreskMagnifierComponent : public juce::Component
{
public:
    /** Takes ownership of the content. */
    explicit TreskMagnifierComponent (juce::Component* content);
    ~TreskMagnifierComponent() override;

    void childBoundsChanged (juce::Component* child) override;

    void setScaleFactor (double newScale) noexcept { scaleFactor = newScale; }
    double getScaleFactor() const noexcept { return scaleFactor; }

    /** The content gets a plain scale by the scale factor. */
    void applyScale();

    juce::Component* getContent() const noexcept { return content.get(); }

private:
    void fitToContent();

    double scaleFactor = 1.0;
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE (TreskMagnifierComponent)
};
