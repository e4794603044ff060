#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskImageSliderLF.h"

/** The film strip of the two film-strip sliders, held by each of them: the
    look that draws its frames, the image read from the panel resource, and
    the resource properties. Loading and cutting are the widget's work, done
    once at the end of a restore or property change. */
class TreskSliderFilmStrip
{
public:
    enum : juce::uint32
    {
        workLoad = TreskComponent::firstWidgetWork,        // the resource's image, cut into frames
        workCut = TreskComponent::firstWidgetWork << 1     // the current image, cut again
    };

    explicit TreskSliderFilmStrip (TreskComponent& widget);

    /** Applies a resource property; false when the property is no such one. */
    bool handleProperty (const juce::Identifier& property);

    /** Asks the widget for the load: the resource's image, cut into frames. */
    void load();

    /** Loads again when the list holds the resource. */
    void reloadResources (const juce::Array<TreskPanelResource*>& resources);

    /** Does the load or the cut the work asks for; a load adds the layout. */
    juce::uint32 performWork (juce::uint32 work);

    /** The look anew on the slider, so that it builds the value box again. */
    void reinstallLook (juce::Slider& slider);

    TreskImageSliderLF& getLookAndFeel() noexcept { return lookAndFeel; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    TreskComponent& widget;
    TreskImageSliderLF lookAndFeel;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderFilmStrip)
};
