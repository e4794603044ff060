/*
 * Draws a framed group with a caption and holds other widgets in an inner content component. The
 * property tree drives it: a change arrives in valueTreePropertyChanged(), which updates the
 * caption, image or look and asks for a repaint or layout. Membership is kept twice, as the parent
 * component and as the group's name stored in each member, and setOwned() writes both so that
 * reclaimOwnedComponents() can gather the members again by name. paint() and resized() both start
 * from the usable rectangle, so the frame and the content stay aligned.
 */
#include "widgets/TreskGroup.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPaintHelpers.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskColourIds.h"

#include <cmath>

namespace
{
    // The panel looks under which a new group starts with fixed colours instead of those of the
    // current look.
    bool isOldGroupLook (const juce::String& name)
    {
        return name == "V1" || name == "V2" || name == "V3";
    }

    float finiteOrZero (const juce::var& v)
    {
        return TreskNumbers::toFloat (v, 0.0f, -1.0e6f, 1.0e6f);
    }
}

//==============================================================================
TreskGroupContentComponent::TreskGroupContentComponent (TreskGroup& owner)
    : group (owner)
{
    // With no title and a clear outline the content paints no frame of its own; the group draws
    // the visible one.
    setText ({});
    setColour (juce::GroupComponent::outlineColourId, juce::Colours::transparentBlack);
}

//==============================================================================
TreskGroup::TreskGroup (TreskModulator& m)
    : TreskComponent (m),
      caption (std::make_unique<juce::Label> ("new label", "Group Text")),
      content (*this)
{
    using namespace TreskIds;

    caption->setFont (juce::Font (14.0f));
    caption->setJustificationType (juce::Justification::centred);
    caption->setEditable (false, false, false);
    caption->setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    caption->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addInternalComponent (caption.get());
    addAndMakeVisible (content);

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    // Writes to the tree without an undo manager, so the defaults leave no undo step behind.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiGroupText, "Group Text");
    set (uiGroupTextPlacement, "top");
    set (uiGroupTextFont, getFontManager().getStringFromFont (juce::Font (14.0f)));
    set (uiGroupTextMargin, 18);
    set (componentLabelVisible, true);
    set (uiButtonLookAndFeel, "Default");
    set (uiButtonLookAndFeelIsCustom, false);

    auto* editor = getOwnerPanel().getEditor (true);
    // Without an editor the name is empty, which leads to the branch that takes its colours from
    // the current look.
    const auto panelLook = editor != nullptr ? editor->getProperty (uiPanelLookAndFeel).toString() : juce::String();

    if (isOldGroupLook (panelLook))
    {
        set (uiGroupTextColour, "0xff000000");
        set (uiGroupBackgroundGradientType, 1);
        set (uiGroupBackgroundColour1, "0xffa3a3a3");
        set (uiGroupBackgroundColour2, "0xffffffff");
        set (uiGroupOutlineGradientType, "Vertical");
        set (uiGroupOutlineColour1, "0xffa3a3a3");
        set (uiGroupOutlineColour2, "0xffffffff");
    }
    else
    {
        const auto window = findColour (juce::ResizableWindow::backgroundColourId);
        const auto frame = findColour (juce::DocumentWindow::textColourId);
        set (uiGroupTextColour, findColour (juce::Label::textColourId).toString());
        set (uiGroupBackgroundGradientType, 0);
        set (uiGroupBackgroundColour1, window.darker (0.1f).toString());
        set (uiGroupBackgroundColour2, window.toString());
        set (uiGroupOutlineGradientType, "SolidColour");
        set (uiGroupOutlineColour1, frame.darker (0.2f).toString());
        set (uiGroupOutlineColour2, frame.toString());
    }

    set (uiGroupOutlineThickness, 2.0);
    set (uiGroupOutlineRoundAngle, 5.0);
    set (uiGroupBackgroundImage, "");
    set (uiGroupBackgroundImageLayout, 36);
    set (uiGroupBackgroundImageAlpha, 255);
    set (uiGroupBackgroundGradientType, 1);
    set (uiButtonLookAndFeelIsCustom, false);

    setSize (128, 128);
}

TreskGroup::~TreskGroup()
{
    // Comes first, so that property changes during the teardown no longer reach a group that is
    // partly gone.
    componentTree.removeListener (this);
    namedLook.release (*this);
    caption.reset();
}

//==============================================================================
juce::String TreskGroup::getComponentText()
{
    // The caption holds what TreskShownText::of() made of the property, so both the shown and the
    // stored text are handed over.
    return TreskShownText::wholeOf (caption->getText(), getProperty (TreskIds::uiGroupText).toString());
}

void TreskGroup::setComponentText (const juce::String& text)
{
    // Only the property is written; the caption follows in valueTreePropertyChanged().
    setProperty (TreskIds::uiGroupText, text, true);
}

// The content's children are the only list of members, in their order from back to front. The
// result is a copy, so a caller may move widgets in or out while going through it.
juce::Array<TreskComponent*> TreskGroup::getOwnedChildren()
{
    juce::Array<TreskComponent*> members;

    for (auto* child : content.getChildren())
        if (auto* widget = dynamic_cast<TreskComponent*> (child))
            members.add (widget);

    return members;
}

// Takes a widget in or lets it go; the index has no effect in a group. A widget that canHold()
// refuses is left untouched in both cases.
void TreskGroup::setOwned (TreskComponent* widget, int, bool own)
{
    if (! canHold (*this, widget))
        return;

    if (own)
    {
        // A widget that is already inside is not added again, so a hidden member stays hidden. Its
        // ownership properties are still written below.
        if (widget->getParentComponent() != &content)
        {
            widget->setVisible (true);
            content.addAndMakeVisible (widget);
        }

        // A name of a tabs widget left from earlier would pull it away again.
        if (widget->getProperty (TreskIds::componentTabName).toString().isNotEmpty())
            widget->setOwnershipProperty (TreskIds::componentTabName, "", true);

        // This stored name is what reclaimOwnedComponents() searches for, so it must match the
        // group's current name.
        widget->setOwnershipProperty (TreskIds::componentGroupName, owner.getProperty (TreskIds::name), true);
        widget->setOwnershipProperty (TreskIds::componentGroupped, true, true);
        return;
    }

    releaseToCanvas (*widget, TreskIds::componentGroupName);
}

void TreskGroup::reclaimOwnedComponents()
{
    auto& panel = getOwnerPanel();
    // With a scheme below 1 the group's name is enough to make a widget a member; from 1 on its
    // componentGroupped flag must be set too. A widget that names this group with the flag off is
    // taken in under 0 and left out under 1.
    const bool byName = toInt (panel.getProperty (TreskIds::panelScheme)) < 1;

    const auto name = owner.getProperty (TreskIds::name);

    for (auto* modulator : panel.findModulatorsWithProperty (TreskIds::componentGroupName, name))
    {
        // A widget that another container took meanwhile no longer names this one.
        auto* widget = modulator->getComponent();
        if (widget == nullptr || widget->getProperty (TreskIds::componentGroupName).toString() != name.toString()
            || ! (byName || (bool) widget->getProperty (TreskIds::componentGroupped)))
            continue;

        setOwned (widget, 0, true);

        // A newly added child lies in front of its siblings, so one marked as sent back has to be
        // moved behind them again.
        if ((bool) widget->getProperty (TreskIds::componentSentBack))
            widget->toBack();
    }
}

// Members refer to their group by name. Without this they would keep the old one, and
// reclaimOwnedComponents() would no longer find them.
void TreskGroup::modulatorNameChanged (const juce::String& newName)
{
    for (auto* member : getOwnedChildren())
        member->setOwnershipProperty (TreskIds::componentGroupName, newName, true);
}

void TreskGroup::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    propagateLookAndFeel (*this, lookAndFeel);
}

void TreskGroup::itemDropped (const SourceDetails& details)
{
    adoptDroppedSelection (*this, details, 0, 0);
}

void TreskGroup::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    const auto name = getProperty (TreskIds::uiGroupBackgroundImage).toString();

    // Reloads only when the list holds the resource that this group shows; null entries are passed
    // over.
    for (auto* resource : resources)
        if (resource != nullptr && resource->getName() == name)
            loadBackgroundImage();
}

void TreskGroup::loadBackgroundImage()
{
    auto* resource = getOwnerPanel().getResourceManager().getResource (getProperty (TreskIds::uiGroupBackgroundImage).toString());
    // An unknown name gives an invalid image, for which paint() draws no picture, so an earlier
    // one disappears.
    backgroundImage = resource != nullptr ? resource->asImage() : juce::Image();
    requestWork (workLayout);
}

//==============================================================================
juce::Rectangle<float> TreskGroup::getFrameRectangle() const
{
    // A line is drawn centred on its path, so the frame moves in by half the thickness to keep the
    // outline inside the usable area. An area of 128 by 128 at 0, 0 with a thickness of 2 gives
    // 126 by 126 at 1, 1.
    const auto r = getUsableRect().toFloat();
    const float t = juce::jmax (0.0f, finiteOrZero (getProperty (TreskIds::uiGroupOutlineThickness)));
    return { r.getX() + t / 2.0f, r.getY() + t / 2.0f, juce::jmax (0.0f, r.getWidth() - t),
             juce::jmax (0.0f, r.getHeight() - t) };
}

// Paints from back to front: outline, background, image. The background fills the same frame
// rectangle that the outline is centred on, so an opaque one covers the inner half of the line; of
// a thickness of 4, the outer 2 stay visible.
void TreskGroup::paint (juce::Graphics& g)
{
    using namespace TreskIds;
    const auto area = getUsableRect();
    const float t = juce::jmax (0.0f, finiteOrZero (getProperty (uiGroupOutlineThickness)));
    const float corner = finiteOrZero (getProperty (uiGroupOutlineRoundAngle));
    const auto frame = getFrameRectangle();

    fillTypeFromProperties (g, getLocalBounds(), componentTree, uiGroupOutlineGradientType, uiGroupOutlineColour1,
                            uiGroupOutlineColour2);
    if (t > 0.0f)
        g.drawRoundedRectangle (frame, corner, t);

    {
        // The background's gradient runs over the content area.
        juce::Graphics::ScopedSaveState state (g);
        // The origin moves to the area's corner for the gradient, so the frame is shifted back by
        // the same amount below. With the area at 10, 20 and a thickness of 2, the frame at 11, 21
        // is filled at 1, 1 from the new origin.
        g.setOrigin (area.getPosition());
        fillTypeFromProperties (g, area, componentTree, uiGroupBackgroundGradientType, uiGroupBackgroundColour1,
                                uiGroupBackgroundColour2);
        g.fillRoundedRectangle (frame.translated ((float) -area.getX(), (float) -area.getY()), corner);
    }

    if (! backgroundImage.isValid() || area.isEmpty())
        return;

    // Maps the stored 0 to 255 onto 0 to 1 and limits the rest: 255 gives 1, 51 gives 0.2 and 300
    // still gives 1.
    const float alpha = juce::jlimit (0.0f, 1.0f, finiteOrZero (getProperty (uiGroupBackgroundImageAlpha)) / 255.0f);
    const int layout = toInt (getProperty (uiGroupBackgroundImageLayout));

    // This one value selects tiling; other values are passed on as the framework's placement
    // flags. The tiles are counted from the group's own corner, not from that of the area.
    if (layout == 8192)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setTiledImageFill (backgroundImage, 0, 0, alpha);
        g.fillRect (area);
    }
    else
    {
        // The image is drawn with the opacity of the current colour; the black itself does not
        // show.
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.drawImageWithin (backgroundImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement (layout));
    }
}

void TreskGroup::resized()
{
    TreskComponent::resized();

    // A margin of 18 in a group of 128 by 128 leaves 92 by 92 for the caption. A negative margin
    // makes the caption larger than the group, and one too large for it gives a size of 0.
    const int m = textMargin;
    caption->setBounds (m, m, juce::jmax (0, getWidth() - 2 * m), juce::jmax (0, getHeight() - 2 * m));
    content.setBounds (getUsableRect());
}

//==============================================================================
void TreskGroup::applyLookAndFeelByName()
{
    // The callback lets the group take over the colours of the look chosen by name.
    namedLook.applyByName (*this, TreskIds::uiButtonLookAndFeel, TreskIds::uiButtonLookAndFeelIsCustom,
                           [this] { adoptLookAndFeelColours(); });
}

void TreskGroup::adoptLookAndFeelColours()
{
    // While a stored state is being restored its own colours have to stand; the look's would
    // overwrite them.
    if (isRestoring())
        return;

    using namespace TreskIds;
    const auto window = findColour (juce::ResizableWindow::backgroundColourId);
    const auto text = findColour (juce::Label::textColourId).toString();

    // These go through setProperty(), so the caption's colour and the repaint follow from the
    // change messages rather than from calls here.
    setProperty (componentLabelColour, text);
    setProperty (uiGroupTextColour, text);
    setProperty (uiGroupBackgroundGradientType, 0);
    setProperty (uiGroupBackgroundColour1, window.darker (0.1f).toString());
    setProperty (uiGroupBackgroundColour2, window.toString());
    setProperty (uiGroupOutlineGradientType, "SolidColour");
    setProperty (uiGroupOutlineColour1, window.darker (0.2f).toString());
    setProperty (uiGroupOutlineColour2, window.toString());
    setProperty (uiButtonLookAndFeelIsCustom, false);

    refreshActiveSidebar();
}

void TreskGroup::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A value tree also reports changes in its subtrees; only the component's own node matters
    // here.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    // Lives until the function returns, so the work requested in the branches and by the base
    // class falls within it.
    const WorkBatch batch (*this);

    if (id == uiGroupOutlineColour1 || id == uiGroupOutlineColour2 || id == uiGroupBackgroundColour1
        || id == uiGroupBackgroundColour2 || id == uiGroupBackgroundGradientType || id == uiGroupOutlineGradientType
        || id == uiGroupOutlineRoundAngle || id == uiGroupOutlineThickness)
    {
        // These properties are read afresh by paint(), so no copy has to be updated.
        repaint();
    }
    else if (id == uiButtonLookAndFeel)
    {
        applyLookAndFeelByName();
    }
    else if (id == uiGroupTextColour)
    {
        TreskColourIds::set (*caption, juce::Label::textColourId, colourFromText (getProperty (id).toString()));
    }
    else if (id == uiGroupText)
    {
        caption->setText (TreskShownText::of (getProperty (id).toString()), juce::dontSendNotification);
    }
    else if (id == uiGroupTextFont)
    {
        caption->setFont (getFontManager().getFontFromString (getProperty (id).toString()));
    }
    else if (id == uiGroupTextPlacement)
    {
        caption->setJustificationType (juce::Justification (justificationFromText (getProperty (id).toString())));
    }
    else if (id == uiGroupTextMargin)
    {
        // The limit keeps twice the margin well within an int in resized(). The caption moves with
        // the layout requested at the end.
        textMargin = juce::jlimit (-100000, 100000, toInt (getProperty (id)));
    }
    else if (id == uiGroupBackgroundImage || id == uiGroupBackgroundImageAlpha || id == uiGroupBackgroundImageLayout)
    {
        loadBackgroundImage();
    }
    else
    {
        // Properties that are not the group's own go to the base class, and the layout request
        // below is skipped for them.
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    // The group's own properties ask for a layout here, except while restoring, when they arrive
    // one after another.
    if (! isRestoring())
        requestWork (workLayout);
}
