/*
 * Keeps a floating editor window in step with a thin strip that the host embeds. The constructor
 * shows the wrapper and takes its width for the strip; a 50 ms timer then reads the host window's
 * state and the strip's screen position and passes both on to the wrapper.
 */
#include "app/TreskProcessorEditorForLive.h"

#include "app/TreskProcessor.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"

TreskProcessorEditorForLive::TreskProcessorEditorForLive (TreskProcessor& p, TreskManager& m)
    : juce::AudioProcessorEditor (p),
      processor (p),
      owner (m),
      wrapper (*this, p, m)
{
    wrapper.setVisible (true);
    setBounds (getX(), getY(), wrapper.getWidth(), 16);
    startTimer (50);
}

TreskProcessorEditorForLive::~TreskProcessorEditorForLive()
{
    stopTimer();
}

void TreskProcessorEditorForLive::paint (juce::Graphics& g)
{
    const auto text = owner.getManagerTree().getProperty (TreskIds::uiPanelViewPortBackgroundColour).toString();
    // The property is hex text in ARGB order: "ff203040" gives an opaque colour.
    g.fillAll (juce::Colour ((juce::uint32) text.getHexValue32()));
}

void TreskProcessorEditorForLive::followHostWindow()
{
    // The peer of the host's window (or the strip's own on the desktop).
    if (auto* peer = getPeer())
        if (peer->getNativeHandle() != nullptr)
            wrapper.setVisible (peer->getComponent().isShowing() && ! peer->isMinimised());

    const auto position = getScreenPosition();
    if (position == lastPosition)
        return;

    wrapper.setBounds (position.x, position.y + 24, wrapper.getWidth(), wrapper.getHeight());
}
