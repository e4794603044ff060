/*
 * Connects one node of a value tree to one row of a tree view. The view calls the row, which
 * passes its node on to the provider for text, size, clicks and drops. Child rows exist only while
 * the row is open, and a property change repaints the row through the listener. A rename runs from
 * the F2 key through a dialog and the provider's consent to the node, and ends in an asynchronous
 * update of the provider.
 */
#include "panel_editor/TreskValueTreeEditorItem.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"

#include <juce_gui_extra/juce_gui_extra.h>

TreskValueTreeEditorItem::TreskValueTreeEditorItem (TreskValueTreeEditorLookProvider& p, const juce::ValueTree& n,
                                                    const juce::Identifier& nameId)
    : node (n), provider (p), nameIdentifier (nameId)
{
    // ValueTree listeners belong to the handle they were added to, not to the shared data, so the
    // destructor must remove this one from the same member.
    node.addListener (this);
}

TreskValueTreeEditorItem::~TreskValueTreeEditorItem()
{
    node.removeListener (this);
}

bool TreskValueTreeEditorItem::mightContainSubItems()
{
    // Asks the node, not the sub-rows: a closed row has none yet still needs its open button.
    return node.getNumChildren() > 0;
}

juce::String TreskValueTreeEditorItem::getUniqueName() const
{
    return provider.getUniqueName (node);
}

void TreskValueTreeEditorItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        // Sub-rows that already exist are kept, so a repeated call cannot add them twice.
        if (getNumSubItems() == 0)
            for (const auto& child : node)
                addSubItem (new TreskValueTreeEditorItem (provider, child, nameIdentifier));
    }
    else
    {
        clearSubItems();
    }

    // Comes last, so the provider finds the sub-rows already made or deleted.
    provider.itemOpennessChanged (isNowOpen);
}

int TreskValueTreeEditorItem::getItemWidth() const
{
    const auto width = (int) std::ceil (provider.getFontForItem (node).getStringWidthFloat (provider.getUniqueName (node)));
    // The 48 covers the 24 that paintItem leaves before the text and 24 more behind it. A text 130
    // wide gives 178; one 100 wide gives 148, raised to 152.
    return juce::jmax (152, width + 48);
}

int TreskValueTreeEditorItem::getItemHeight() const
{
    return provider.getItemHeight (node);
}

bool TreskValueTreeEditorItem::canBeSelected() const
{
    return provider.canBeSelected (node);
}

void TreskValueTreeEditorItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto icon = provider.getIconForItem (node);
    // Colours come from the application's default look, not from the look this class itself
    // inherits.
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);

    if (isSelected())
    {
        const auto fill = look.findColour (juce::CodeEditorComponent::lineNumberBackgroundId);
        g.setColour (fill);
        g.fillRect (area);

        juce::Path outline;
        outline.addRectangle (area);
        const float brightness = fill.getBrightness();

        // The squared brightness fades the light line on dark fills: an opaque fill of brightness
        // 0.5 gives alpha 0.4 × 0.25 = 0.1.
        g.setColour (juce::Colours::white.withAlpha (0.4f * fill.getFloatAlpha() * brightness * brightness));
        // Moves the outline down by 1 and then squeezes it. At height 20 the factor is 0.92, so
        // the edges land at 0.92 and 19.32, just inside the dark outline drawn next. The height
        // test prevents a division by zero.
        g.strokePath (outline, juce::PathStrokeType (1.0f),
                      juce::AffineTransform::translation (0.0f, 1.0f)
                          .scaled (1.0f, height > 0 ? ((float) height - 1.6f) / (float) height : 1.0f));

        g.setColour (juce::Colours::black.withAlpha (0.4f * fill.getFloatAlpha()));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    g.setColour (look.findColour (juce::TextEditor::textColourId));
    auto text = provider.getAttributedStringForItem (node);
    // Replaces whatever justification the provider set, so the text stays beside the icon.
    text.setJustification (juce::Justification::centredLeft);
    text.draw (g, juce::Rectangle<float> (24.0f, 0.0f, (float) width - 24.0f, (float) height));

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (4.0f, 0.0f, 16.0f, (float) height),
                          juce::RectanglePlacement::centred, 1.0f);
}

void TreskValueTreeEditorItem::itemClicked (const juce::MouseEvent& e)
{
    provider.itemClicked (e, node);
}

void TreskValueTreeEditorItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    provider.itemDoubleClicked (e, node);
}

juce::var TreskValueTreeEditorItem::getDragSourceDescription()
{
    juce::Array<juce::ValueTree> selected;

    // Without an owner view the list stays empty, and the provider is still asked.
    if (auto* view = getOwnerView())
        for (int i = 0; i < view->getNumSelectedItems(); ++i)
            if (auto* item = dynamic_cast<TreskValueTreeEditorItem*> (view->getSelectedItem (i)))
                selected.add (item->node);

    const auto answer = provider.getDragSourceDescription (selected);
    if (answer.toString().isNotEmpty())
        return answer;

    // Every type name is followed by a semicolon, the last one too: nodes of types A and B give
    // "A;B;".
    juce::String description;
    for (const auto& n : selected)
        description << n.getType().toString() << ";";

    return description;
}

bool TreskValueTreeEditorItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return provider.isInterestedInDragSource (node, details);
}

void TreskValueTreeEditorItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    provider.itemDropped (node, details, insertIndex);
}

void TreskValueTreeEditorItem::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Changes in the node's descendants arrive here as well. A row under a closed parent isn't
    // visible and needs no repaint.
    if (getOwnerView() != nullptr && areAllParentsOpen())
        repaintItem();
}

void TreskValueTreeEditorItem::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::F2Key || ! provider.canBeRenamed (node))
        return;

    // The dialog runs the message loop, which may delete this row or the
    // provider: only what is held here is used after it.
    auto target = node;
    // Turns null when the provider is deleted. The copy in target shares the node's data, so a
    // rename reaches the node even after this row has gone.
    juce::WeakReference<TreskValueTreeEditorLookProvider> asked (&provider);

    const auto answer = TreskDialogs::get().showTextQuestion (
        juce::MessageBoxIconType::QuestionIcon, "Rename item", "Rename current item type: " + target.getType().toString(),
        "name", "Name:", target.getProperty (nameIdentifier).toString(), { "OK", "Cancel" });

    if (answer.result != 1 || asked == nullptr)
        return;

    // The null undo manager means the change is not recorded for undo.
    if (asked->renameItem (target, answer.text))
        target.setProperty (TreskIds::name, answer.text, nullptr);

    // Checked again because renameItem, or listeners told of the new name, may have deleted the
    // provider. The update is deferred, so a rebuild of the rows happens after this handler has
    // returned.
    if (asked != nullptr)
        asked->triggerAsyncUpdate();
}
