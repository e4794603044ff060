#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

/** The column titles above the layer list, parted by light grey lines. */
class TreskPanelLayerListHeader : public juce::Component
{
public:
    TreskPanelLayerListHeader();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The titles from left to right. */
    juce::Label& getLabel (int index) { return *labels[(size_t) index]; }
    const juce::Array<int>& getSeparators() const noexcept { return separators; }

private:
    std::array<std::unique_ptr<juce::Label>, 6> labels;
    juce::Array<int> separators;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelLayerListHeader)
};
