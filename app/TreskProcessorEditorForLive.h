#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "app/TreskEditorWrapper.h"

class TreskManager;
class TreskProcessor;

/** The 16-pixel strip an old Live host gets as the plug-in's editor; the
    real editor floats in a wrapper window 24 pixels below the strip's
    corner, shown while the host's window is. */
class TreskProcessorEditorForLive : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    TreskProcessorEditorForLive (TreskProcessor& processor, TreskManager& owner);
    ~TreskProcessorEditorForLive() override;

    void paint (juce::Graphics& g) override;

    TreskEditorWrapper& getWrapper() { return wrapper; }

    /** What the timer does every 50 ms: follow the host window. */
    void followHostWindow();

private:
    void timerCallback() override { followHostWindow(); }

    TreskProcessor& processor;
    TreskManager& owner;
    TreskEditorWrapper wrapper;
    juce::Point<int> lastPosition;

    JUCE_DECLARE_NON_COPYABLE (TreskProcessorEditorForLive)
};
