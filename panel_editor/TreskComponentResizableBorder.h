#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame a selected widget shows in the panel editor: translucent orange
    strips the width of the border with a thin outline round the inner area.
    Its drags resize the widget as one step of the panel's undo history. */
class TreskComponentResizableBorder : public juce::ResizableBorderComponent
{
public:
    explicit TreskComponentResizableBorder (juce::Component* widget);
    ~TreskComponentResizableBorder() override;

    /** Nothing while the widget restores its state, else the frame. */
    void paint (juce::Graphics& g) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr juce::uint32 frameColour = 0x66ffa500;

    /** The look of the frame; nothing else differs from the old framework look.
        It holds no state of its own, so every border shares one. */
    class Look : public juce::LookAndFeel_V2
    {
    public:
        void drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border) override;
    };

private:
    juce::SharedResourcePointer<Look> look;
    juce::Component* widget;

    JUCE_DECLARE_NON_COPYABLE (TreskComponentResizableBorder)
};
