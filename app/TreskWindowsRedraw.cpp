/*
 * Marks the whole component behind every native window peer for repainting.
 */
#include "app/TreskWindowsRedraw.h"

#include <juce_gui_basics/juce_gui_basics.h>

void TreskWindowsRedraw::all()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        juce::ComponentPeer::getPeer (i)->getComponent().repaint();
}
