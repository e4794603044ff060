#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the information window when it has a picture: the text
    above, the picture centred below it in a thin frame. */
class ImageInfoComponent : public juce::Component
{
public:
    ImageInfoComponent (const juce::String& text, const juce::Image& picture);

    /** The height of the text laid out at that width in the plain 12-point font. */
    static float getTextHeight (const juce::String& text, float width);

    const juce::String& getText() const noexcept { return text; }
    const juce::Image& getPicture() const noexcept { return picture; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE (ImageInfoComponent)
};
