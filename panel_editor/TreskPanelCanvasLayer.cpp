/*
 * Keeps one sheet's name, uid, colour, visibility and order in a ValueTree appended to the
 * editor's tree, so a stored change reaches the screen through that tree. Writes go through
 * setProperty or setVisible, which tell the canvas about a real change before storing it; the tree
 * then calls valueTreePropertyChanged, which repaints the sheet or shows and hides it. Painting
 * reads the colour straight from the tree, and a new look-and-feel is handed down to the child
 * widgets.
 */
#include "panel_editor/TreskPanelCanvasLayer.h"

#include "foundation/TreskIds.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/LookAndFeelBase.h"

#include <luabind/object.hpp>

TreskPanelCanvasLayer::TreskPanelCanvasLayer (TreskPanelCanvas& c)
    : layerTree (TreskIds::uiPanelCanvasLayer), canvas (c)
{
    // Listening starts before the defaults are written, so storing the visibility below already
    // runs valueTreePropertyChanged and makes the component visible; a JUCE component starts out
    // hidden.
    layerTree.addListener (this);

    layerTree.setProperty (TreskIds::uiPanelCanvasLayerName, "New layer", nullptr);
    layerTree.setProperty (TreskIds::uiPanelCanvasLayerUid, createLayerUid(), nullptr);
    layerTree.setProperty (TreskIds::uiPanelCanvasLayerColour, "0x000000", nullptr);
    layerTree.setProperty (TreskIds::uiPanelCanvasLayerVisibility, true, nullptr);
    layerTree.setProperty (TreskIds::uiPanelCanvasLayerIndex, 0, nullptr);

    canvas.getEditor().getObjectTree().appendChild (layerTree, nullptr);
}

TreskPanelCanvasLayer::~TreskPanelCanvasLayer()
{
    releaseScriptHandles();
    layerTree.removeListener (this);
}

juce::String TreskPanelCanvasLayer::createLayerUid()
{
    juce::MemoryBlock bytes;
    const auto ticks = (juce::uint64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) juce::Time::getHighResolutionTicks());
    const auto now = (juce::uint64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) juce::Time::currentTimeMillis());
    bytes.append (&ticks, sizeof (ticks));
    bytes.append (&now, sizeof (now));
    // Two 8-byte values make 16 bytes, and a group size of 0 leaves out spaces, which gives 32
    // digits; ticks of 1 would begin with 0100000000000000.
    return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
}

void TreskPanelCanvasLayer::setVisible (bool shouldBeVisible)
{
    if (layerTree.getProperty (TreskIds::uiPanelCanvasLayerVisibility) != juce::var (shouldBeVisible))
        canvas.markChanged();

    layerTree.setProperty (TreskIds::uiPanelCanvasLayerVisibility, shouldBeVisible, nullptr);
    // Needed although the listener does the same: an unchanged property sends no callback, yet the
    // component must still follow the call.
    juce::Component::setVisible (shouldBeVisible);
}

void TreskPanelCanvasLayer::paint (juce::Graphics& g)
{
    // The text is read as ARGB, so the default 0x000000 has alpha 0 and paints nothing, while
    // 0xff202020 fills the sheet with opaque dark grey.
    g.fillAll (juce::Colour ((juce::uint32) layerTree.getProperty (TreskIds::uiPanelCanvasLayerColour)
                                                     .toString().getHexValue32()));
}

void TreskPanelCanvasLayer::applyLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    for (auto* child : getChildren())
    {
        if (auto* widget = dynamic_cast<TreskComponent*> (child))
        {
            if (&widget->getLookAndFeel() != lookAndFeel)
                widget->setLookAndFeel (lookAndFeel);

            widget->customLookAndFeelChanged (lookAndFeel);
        }
    }
}

void TreskPanelCanvasLayer::setCustomLookAndFeel (const luabind::adl::object& value)
{
    if (const auto look = LookAndFeelBase::fromScript (value))
        applyLookAndFeel (*look);
}

void TreskPanelCanvasLayer::setProperty (const juce::Identifier& name, const juce::var& value, bool)
{
    // The order is the canvas's to mark (moveLayer); what the user names,
    // colours or hides is a change of the panel.
    if (name != TreskIds::uiPanelCanvasLayerIndex && layerTree.getProperty (name) != value)
        canvas.markChanged();

    layerTree.setProperty (name, value, nullptr);
}

const juce::var& TreskPanelCanvasLayer::getProperty (const juce::Identifier& name) const
{
    return layerTree.getProperty (name);
}

void TreskPanelCanvasLayer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != layerTree)
        return;

    if (property == TreskIds::uiPanelCanvasLayerColour)
        repaint();
    else if (property == TreskIds::uiPanelCanvasLayerVisibility)
        juce::Component::setVisible ((bool) layerTree.getProperty (property));
}
