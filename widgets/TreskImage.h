#pragma once

#include "widgets/TreskComponent.h"

/** The image widget (uiImage): the panel's image resource named by
    uiImageResource, stretched over the content area, or a red "Invalid
    Resource" notice when there is no such resource or it holds no image.
    Its modulator is static; its value is always 1. */
class TreskImage : public TreskComponent
{
public:
    explicit TreskImage (TreskModulator& owner);
    ~TreskImage() override;

    void setComponentValue (double, bool = false) override {}
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** Loads the picture again when one of the changed resources is the one
        it shows. */
    void reloadResources (juce::Array<TreskPanelResource*> changed) override;

    void paint (juce::Graphics& g) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const juce::Image& getImage() const noexcept { return image; }

protected:
    enum ImageWork : juce::uint32
    {
        workImage = firstWidgetWork << 0
    };

    void performWork (juce::uint32 work) override;

private:
    void loadImage();

    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (TreskImage)
};
