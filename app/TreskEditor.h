#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TreskProcessor;
class TreskManager;

/** The main editor: for now only the manager's document panel, filling it.
    The menu bar, commands and look-and-feel come with the main editor. */
class TreskEditor : public juce::AudioProcessorEditor
{
public:
    TreskEditor (TreskProcessor& processor, TreskManager& owner);
    ~TreskEditor() override;

    /** Follows the active panel's look-and-feel; the main editor fills it in. */
    void updateLookAndFeel() {}

    void resized() override;

private:
    TreskManager& owner;
    juce::Component::SafePointer<juce::Component> documentPanel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskEditor)
};
