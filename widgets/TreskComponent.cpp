/*
 * Keeps a panel widget on the screen in step with its property tree and passes its mouse events to
 * Lua methods. A write to componentTree comes back through valueTreePropertyChanged, which applies
 * it at once or asks for label, effect or layout work as bits. Those bits gather in pendingWork
 * and are done together when the outermost WorkBatch ends, or near the end of restoreState. The
 * layout runs the other way too: it writes the widget's bounds back into the tree, with
 * writingRectangle set so that this write asks for no new layout. Edit mode takes presses away
 * from the inner components and the press scripts until the panel is played again.
 */
#include "widgets/TreskComponent.h"

#include "foundation/TreskBounds.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "lua/TreskLuaMethodCall.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentResizableBorder.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPaintHelpers.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"
#include "widgets/TreskColourIds.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskGrouppingComponent.h"
#include "widgets/LookAndFeelBase.h"

#include <luabind/object.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace
{
    const juce::Identifier* const mouseProperties[TreskComponent::numMouseCallbacks] = {
        &TreskIds::componentLuaMouseMoved, &TreskIds::componentLuaMouseDown, &TreskIds::componentLuaMouseUp,
        &TreskIds::componentLuaMouseDrag, &TreskIds::componentLuaMouseDoubleClick,
        &TreskIds::componentLuaMouseEnter, &TreskIds::componentLuaMouseExit
    };

    // The order must match mouseProperties: one index picks the property, the slot in
    // mouseCallbacks and the event. A name moved in one list alone would run the script of another
    // event.
    enum MouseCallback { cbMoved, cbDown, cbUp, cbDrag, cbDoubleClick, cbEnter, cbExit };
}

//==============================================================================
TreskComponent::TreskComponent (TreskModulator& o)
    : componentTree (TreskIds::component), owner (o)
{
    if (owner.getObjectTree().isValid())
        owner.getObjectTree().appendChild (componentTree, nullptr);

    // Listening starts before the defaults are written below, so each new default runs through
    // valueTreePropertyChanged and is applied like a later change.
    componentTree.addListener (this);
    // The weak reference that postWrite hands to its queued call; it turns null once the
    // destructor clears masterReference.
    selfReference = this;

    // Its own size and scale decide its effect.
    addComponentListener (this);

    // Must exist before the first property is written: the write leads to resized(), which uses
    // the border without a null check. It is added hidden, and changeListenerCallback shows it
    // when the widget is selected.
    resizableBorder = std::make_unique<TreskComponentResizableBorder> (this);
    resizableBorder->setBorderThickness (juce::BorderSize<int> (6));
    resizableBorder->setAlwaysOnTop (true);
    resizableBorder->addComponentListener (this);
    resizableBorder->addMouseListener (this, true);
    addChildComponent (*resizableBorder);

    // componentVisibleName has no value yet, so getVisibleName gives the modulator's name here.
    componentNameLabel.setText (TreskText::forDisplay (getVisibleName()), juce::dontSendNotification);
    componentNameLabel.setJustificationType (juce::Justification::centred);
    componentNameLabel.addMouseListener (this, true);
    addAndMakeVisible (componentNameLabel);

    // No undo manager is passed, so building a widget leaves nothing in the undo history.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (TreskIds::componentVisibility, true);
    set (TreskIds::componentSentBack, false);
    set (TreskIds::componentMouseCursor, (int) juce::MouseCursor::NormalCursor);
    set (TreskIds::componentDisabled, false);
    set (TreskIds::componentIsLocked, false);
    set (TreskIds::componentSnapSize, 0);
    set (TreskIds::componentGroupName, "");
    set (TreskIds::componentGroupped, false);
    set (TreskIds::componentRadioGroupId, 0);
    set (TreskIds::componentVisibleName, owner.getProperty (TreskIds::name).toString());
    set (TreskIds::componentLabelVisible, true);
    set (TreskIds::componentLabelAlwaysOnTop, true);
    set (TreskIds::componentLabelPosition, "top");
    set (TreskIds::componentLabelWidth, 0);
    set (TreskIds::componentLabelHeight, "14");
    set (TreskIds::componentLabelJustification, "centred");
    set (TreskIds::componentLabelFont, getFontManager().getStringFromFont (juce::Font (12.0f)));
    set (TreskIds::componentLabelColour, findColour (juce::Slider::textBoxTextColourId).toString());
    set (TreskIds::componentEffect, 0);
    set (TreskIds::componentEffectRadius, 1);
    set (TreskIds::componentEffectColour, "0xff000000");
    set (TreskIds::componentEffectOffsetX, 0);
    set (TreskIds::componentEffectOffsetY, 0);
    set (TreskIds::componentExcludedFromLabelDisplay, false);
    set (TreskIds::componentValueDecimalPlaces, 0);

    // This is the text that valueTreePropertyChanged takes as "no method", so the slots start out
    // empty.
    for (auto* id : mouseProperties)
        set (*id, "-- None");
}

TreskComponent::~TreskComponent()
{
    releaseScriptHandles();

    // The selection must never hold or call back a widget that is gone,
    // also when the panel no longer reaches its editor (the editor going).
    juce::Array<TreskComponentSelection*> selections;
    if (auto* editor = owner.getOwnerPanel().getEditor (false))
        selections.add (&editor->getSelection());
    // These two may be the same selection as the editor's, or null; each selection found is
    // handled once.
    for (auto* selection : { followedSelection.get(), selectedIn.get() })
        if (selection != nullptr)
            selections.addIfNotAlreadyThere (selection);

    for (auto* selection : selections)
    {
        // Unsubscribed first, so that a change message caused by the deselect can't come back to a
        // widget that is being destroyed.
        selection->removeChangeListener (this);
        selection->deselect (this);
    }

    removeComponentListener (this);
    // The framework keeps a bare pointer to the effect, so it is taken off before the shadow and
    // glow objects are deleted.
    setComponentEffect (nullptr);
    chosenEffect = nullptr;
    shadowEffect.reset();
    glowEffect.reset();
    resizableBorder.reset();
    componentTree.removeListener (this);
    // From here on, weak references to the widget give null, and writes still queued by postWrite
    // do nothing.
    masterReference.clear();

    for (auto& callback : mouseCallbacks)
        callback = nullptr;
}

TreskPanel& TreskComponent::getOwnerPanel()
{
    return owner.getOwnerPanel();
}

TreskFontManager& TreskComponent::getFontManager()
{
    return owner.getOwnerPanel().getOwner().getFontManager();
}

//==============================================================================
void TreskComponent::setComponentMidiValue (int newValue, bool sendChangeMessage)
{
    setComponentValue ((double) newValue, sendChangeMessage);
}

int TreskComponent::getComponentMidiValue()
{
    return TreskModulatorProcessor::truncate (getComponentValue());
}

int TreskComponent::getRadioGroupId()
{
    return TreskNumbers::toInt (getProperty (TreskIds::componentRadioGroupId), 0, 0, maxRadioGroupId);
}

// With decimal places set, the value is rounded to them by the framework; with none, the fraction
// is cut off, not rounded: 63.9 gives "63" and -0.5 gives "0".
juce::String TreskComponent::getTextForValue (double value)
{
    const int decimals = TreskNumbers::toInt (getProperty (TreskIds::componentValueDecimalPlaces), 0, 0,
                                              TreskNumbers::maxDecimalPlaces);

    if (decimals > 0)
        return juce::String (value, decimals, false);

    // Whole numbers beyond the 64-bit range (and NaN) keep the framework's text.
    const double whole = std::trunc (value);
    // Casting a double outside the 64-bit range is undefined. The limits lie a little inside 2^63,
    // about 9.223e18, and NaN fails both comparisons.
    if (whole > -9.2e18 && whole < 9.2e18)
        return juce::String ((juce::int64) whole);

    return juce::String (whole);
}

// Puts a saved state into the live tree. While the flag is set, requestWork merely collects bits,
// so many restored properties cost one round of label and effect work instead of one for each
// property.
void TreskComponent::restoreState (const juce::ValueTree& savedState)
{
    restoreStateInProgress = true;
    restoreProperties (savedState, componentTree);

    // A tree node can have just one parent, so copies are added and the saved state stays whole.
    for (int i = 0; i < savedState.getNumChildren(); ++i)
        componentTree.appendChild (savedState.getChild (i).createCopy(), nullptr);

    // Done while the flag is still set: anything the work asks for lands in pendingWork again and
    // is taken by the next round. Property changes ask for no layout during a restore, hence the
    // direct resized() after the flag is cleared, which also gives the border its bounds.
    performPendingWork();
    restoreStateInProgress = false;
    resized();
}

void TreskComponent::refreshActiveSidebar()
{
    if (auto* active = getOwnerPanel().getOwner().getActivePanel())
        if (auto* editor = active->getEditor (false))
            if (auto* sidebar = editor->findPanelProperties())
                sidebar->refreshAll();
}

void TreskComponent::requestWork (juce::uint32 work)
{
    // Asking twice for the same work sets the same bit, so it is done once.
    if (restoreStateInProgress || workBatchDepth > 0)
        pendingWork |= work;
    else
        performWork (work);
}

TreskComponent::WorkBatch::~WorkBatch()
{
    // Batches nest when applying one property changes another, as setBounds does by writing the
    // rectangle. An inner batch leaves its work to the outermost, and during a restore the work
    // waits for restoreState.
    if (--widget.workBatchDepth == 0 && ! widget.restoreStateInProgress)
        widget.performPendingWork();
}

void TreskComponent::performPendingWork()
{
    // The work may run scripts (a destination's forward method): one that
    // asks for this widget's removal waits until the work is done.
    const TreskModulator::InUse inUse (owner);

    // Work may ask for more work (a rebuilt look that is told of a colour);
    // that is done in the next round.
    for (int round = 0; round < 4 && pendingWork != 0; ++round)
    {
        // The bits are cleared before the work starts, so a request made by the work itself is not
        // wiped out. Four rounds put an end to work that keeps asking for more; bits left over
        // then stay pending for the next call.
        const auto work = std::exchange (pendingWork, 0u);
        performWork (work);
    }
}

void TreskComponent::performWork (juce::uint32 work)
{
    // The order is fixed, whatever the order of the requests: the label settings give the label
    // the full width of the widget, and the layout afterwards gives it its proper width and place.
    if ((work & workLabel) != 0)
        applyLabelSettings();

    if ((work & workEffect) != 0)
        fitComponentEffect();

    if ((work & workLayout) != 0)
    {
        repaint();
        resized();
    }
}

void TreskComponent::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // A new size, or a new transform (which tells of neither), of the
    // widget itself; any change of an inner component lays the widget out.
    if (&component == this)
    {
        // A plain move is the one case that asks for nothing, as the effect depends on size and
        // scale and not on position within the parent.
        if (wasResized || ! wasMoved)
            requestWork (workEffect);
        return;
    }

    // Named with its class so that this base layout runs and not a subclass's override. The border
    // is listened to as well and is resized by that layout; this comes to rest because setting
    // unchanged bounds tells no listener.
    TreskComponent::resized();
}

// Another parent can mean another zoom or display scale, and fitComponentEffect computes the
// effect's cost from both.
void TreskComponent::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component == this)
        requestWork (workEffect);
}

//==============================================================================
juce::String TreskComponent::getVisibleName() const
{
    const auto visible = componentTree.getProperty (TreskIds::componentVisibleName).toString();
    return visible.isNotEmpty() ? visible : owner.getProperty (TreskIds::name).toString();
}

// The area left for the widget's content beside the name label. It reads the label's real size, so
// it follows the last layout. A widget of 100 x 80 with a label 14 high on top gives 0, 14, 100,
// 66. A label larger than the widget leaves a size of 0, never a negative one, and an unknown
// position leaves the whole area.
juce::Rectangle<int> TreskComponent::getUsableRect() const
{
    const int w = getWidth(), h = getHeight();

    if (! (bool) getProperty (TreskIds::componentLabelVisible))
        return { 0, 0, w, h };

    const int lw = componentNameLabel.getWidth(), lh = componentNameLabel.getHeight();
    const auto position = getProperty (TreskIds::componentLabelPosition).toString();

    if (position == "top")    return { 0, lh, w, juce::jmax (0, h - lh) };
    if (position == "bottom") return { 0, 0, w, juce::jmax (0, h - lh) };
    if (position == "left")   return { lw, 0, juce::jmax (0, w - lw), h };
    if (position == "right")  return { 0, 0, w - juce::jmin (w, lw), h };

    return { 0, 0, w, h };
}

void TreskComponent::addInternalComponent (juce::Component* component)
{
    jassert (component != nullptr);

    addAndMakeVisible (component);
    component->addMouseListener (this, true);

    // Adding the same component again keeps one entry in the list.
    if (! internalComponents.contains (component))
    {
        internalComponents.add (component);
        component->addComponentListener (this);
    }

    // A widget made while the panel is edited takes no press from the start.
    if (innerPressesHeld || (owner.getOwnerPanel().getEditMode() && ! keepsInnerPressesInEditMode()))
    {
        // Set here too, so that components added later are held as well, until holdInnerPresses
        // (false) gives the presses back.
        innerPressesHeld = true;
        holdPressesOf (*component);
    }
}

void TreskComponent::followSelection (TreskComponentSelection& selection)
{
    selection.addChangeListener (this);
    followedSelection = &selection;
}

void TreskComponent::joinedSelection (TreskComponentSelection* selection)
{
    selectedIn = selection;
}

bool TreskComponent::takesPresses()
{
    return ! owner.getOwnerPanel().getEditMode();
}

void TreskComponent::holdPressesOf (juce::Component& inner)
{
    // A component already held must not be recorded again: its flags now read false and false, and
    // releasing it would then leave it deaf to the mouse.
    for (const auto& held : heldPresses)
        if (held.component == &inner)
            return;

    bool clicks = true, childClicks = true;
    inner.getInterceptsMouseClicks (clicks, childClicks);
    heldPresses.push_back ({ &inner, clicks, childClicks });
    inner.setInterceptsMouseClicks (false, false);
}

void TreskComponent::holdInnerPresses (bool hold)
{
    if (hold)
    {
        innerPressesHeld = true;
        for (auto* inner : internalComponents)
            holdPressesOf (*inner);
        return;
    }

    innerPressesHeld = false;
    // Each component gets back the flags it had before, which need not be true. One deleted in the
    // meantime gives null and is passed over.
    for (auto& held : heldPresses)
        if (auto* inner = held.component.getComponent())
            inner->setInterceptsMouseClicks (held.clicks, held.childClicks);

    heldPresses.clear();
}

bool TreskComponent::hasInternalFunction() const
{
    if (! componentTree.hasProperty (TreskIds::componentInternalFunction))
        return false;

    // An empty or blank text, "-- None" and "0" all count as no function, also with spaces around
    // them.
    const auto text = getProperty (TreskIds::componentInternalFunction).toString().trim();
    return text.isNotEmpty() && text != "-- None" && text != "0";
}

// Hands the widget to its container or takes it out. When taking ownership, the group name is
// tried first and the tab name is looked at just when the first gives no container. When letting
// go, the names are not used: the search climbs from the widget's present holder.
void TreskComponent::updateOwnership (bool own)
{
    const int tabId = toInt (getProperty (TreskIds::componentTabId));
    auto& panel = owner.getOwnerPanel();

    if (own)
    {
        auto containerNamed = [&panel] (const juce::var& name) -> TreskGrouppingComponent*
        {
            auto* modulator = panel.getModulatorByName (name.toString());
            auto* widget = modulator != nullptr ? modulator->getComponent() : nullptr;

            // A name that finds no widget falls back to the placeholder modulator's; the cast
            // below then decides whether that can serve as a container.
            if (widget == nullptr)
                widget = panel.getOwner().getPlaceholderModulator().getComponent();

            return dynamic_cast<TreskGrouppingComponent*> (widget);
        };

        if (auto* group = containerNamed (getProperty (TreskIds::componentGroupName)))
            group->setOwned (this, tabId, true);
        else if (auto* tabs = containerNamed (getProperty (TreskIds::componentTabName)))
            tabs->setOwned (this, tabId, true);

        return;
    }

    // The nearest container above the widget lets it go.
    for (auto* parent = TreskGrouppingComponent::getHolderOf (this); parent != nullptr;
         parent = TreskGrouppingComponent::getHolderOf (parent))
    {
        if (auto* container = dynamic_cast<TreskGrouppingComponent*> (parent))
        {
            container->setOwned (this, tabId, false);
            return;
        }
    }
}

void TreskComponent::setOwnershipProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable)
{
    auto* undo = owner.getOwnerPanel().getUndoManager();
    // While an undo or redo is running, the write goes past the undo manager, so that replaying
    // the history doesn't add to it.
    setProperty (name, value, isUndoable && undo != nullptr && ! undo->isPerformingUndoRedo());
}

// Looks for the layer the widget's uid names and falls back to the current one. The result is
// false, with nothing moved, when there is no canvas or neither layer exists.
bool TreskComponent::putBackOnLayer()
{
    auto* canvas = owner.getOwnerPanel().getCanvas();
    if (canvas == nullptr)
        return false;

    auto* layer = canvas->getLayer (getProperty (TreskIds::componentLayerUid).toString());
    if (layer == nullptr)
        layer = canvas->getCurrentLayer();

    if (layer == nullptr)
        return false;

    canvas->assignToLayer (this, layer, true);
    return true;
}

int TreskComponent::toInt (const juce::var& value)
{
    return TreskNumbers::toInt (value, 0);
}

// Zero is a valid answer here and in labelHeight: resized() reads it as the full width or height
// of the widget.
int TreskComponent::labelWidth() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::componentLabelWidth), 0, 0, TreskNumbers::maxPixels);
}

int TreskComponent::labelHeight() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::componentLabelHeight), 14, 0, TreskNumbers::maxPixels);
}

double TreskComponent::getMinimum() const { return owner.getMinModulatorValue(); }
double TreskComponent::getMaximum() const { return owner.getMaxModulatorValue(); }

TreskLuaMethod* TreskComponent::getMouseCallback (int index) const
{
    // An index outside the callbacks gives null instead of reading past the array.
    return juce::isPositiveAndBelow (index, numMouseCallbacks) ? mouseCallbacks[(size_t) index].get() : nullptr;
}

//==============================================================================
juce::Colour TreskComponent::colourFromText (const juce::String& text)
{
    juce::uint32 argb = 0;

    // Collects hex digits from anywhere in the text and skips other characters. "0xff000000" gives
    // ff000000: the leading 0 adds nothing and the x is skipped. "ff0000" gives 00ff0000, whose
    // alpha is 0, so opaque colours need all eight digits. Of more than eight digits the last
    // eight count, as the earlier ones are shifted out.
    for (auto c : text)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit;
    }

    return juce::Colour (argb);
}

int TreskComponent::justificationFromText (const juce::String& text)
{
    return justificationFromProperty (text);
}

juce::Rectangle<int> TreskComponent::rectangleFromText (const juce::String& text)
{
    // Commas, semicolons and white space may be mixed: "10, 20; 300 40" gives x 10, y 20, width
    // 300, height 40. Two separators in a row make an empty token, removed here so that it isn't
    // read as a 0. Fewer than four parts give an empty rectangle, and parts after the fourth are
    // ignored.
    auto parts = juce::StringArray::fromTokens (text, ",; \t\r\n", "");
    parts.removeEmptyStrings();

    if (parts.size() < 4)
        return {};

    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue() };
}

juce::String TreskComponent::rectangleToText (juce::Rectangle<int> r)
{
    // Written on every move and resize: one buffer instead of seven texts.
    char text[4 * 12 + 4];
    // An int takes at most 11 characters, as in -2147483648. Four of them, three spaces and the
    // closing zero make 48, which fits the 52 of the buffer.
    std::snprintf (text, sizeof (text), "%d %d %d %d", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    return juce::String (text);
}

//==============================================================================
void TreskComponent::setProperty (const juce::Identifier& name, const juce::var& v, bool isUndoable)
{
    componentTree.setProperty (name, v, isUndoable ? owner.getOwnerPanel().getUndoManager() : nullptr);
}

const juce::var& TreskComponent::getProperty (const juce::Identifier& name) const
{
    // Refers to the value inside the tree, not to a copy: take a copy before writing or removing
    // that property. A property that isn't set gives a void value.
    return componentTree.getProperty (name);
}

void TreskComponent::removeProperty (const juce::Identifier& name)
{
    // Unlike setProperty, this has no way to leave the undo manager out.
    componentTree.removeProperty (name, owner.getOwnerPanel().getUndoManager());
}

//==============================================================================
void TreskComponent::writeRectangle()
{
    // Only an edit the user makes in the editor (a gesture from press to
    // release) goes into the undo history; layout, scripts and restores don't.
    auto* undo = owner.getOwnerPanel().getUndoManager();
    const bool userEdit = undo != nullptr && undo->isGestureOpen() && ! restoreStateInProgress;
    // Lets valueTreePropertyChanged see that this write comes from the layout and skip asking for
    // another one. The setter puts the old value back on leaving, so nested writes work too.
    const juce::ScopedValueSetter<bool> writing (writingRectangle, true);
    setProperty (TreskIds::componentRectangle, rectangleToText (getBounds()), userEdit);
}

// The base layout: places the label, writes the rectangle to the tree, snaps the size and fits the
// border. With a transform set it does nothing, so the rectangle in the tree keeps the
// untransformed bounds.
void TreskComponent::resized()
{
    if (! getTransform().isIdentity())
        return;

    const int w = getWidth(), h = getHeight();

    if ((bool) getProperty (TreskIds::componentLabelVisible))
    {
        int lw = labelWidth();
        int lh = labelHeight();
        // Zero stands for the widget's own width, and below for its height.
        if (lw == 0) lw = w;
        if (lh == 0) lh = h;

        const auto position = getProperty (TreskIds::componentLabelPosition).toString();

        // At the sides the label is centred vertically: a widget 80 high with a label of 14 puts
        // it at 40 - 7 = 33. An unknown position leaves the label where it is.
        if (position == "top")         componentNameLabel.setBounds (0, 0, lw, lh);
        else if (position == "bottom") componentNameLabel.setBounds (0, h - lh, lw, lh);
        else if (position == "left")   componentNameLabel.setBounds (0, h / 2 - lh / 2, lw, lh);
        else if (position == "right")  componentNameLabel.setBounds (w - lw, h / 2 - lh / 2, lw, lh);
    }

    writeRectangle();

    if (snapSize > 0)
    {
        const int n = snapSize;
        // Rounds to the nearest multiple of n. With n = 10, 47 becomes (47 + 10240 + 5) / 10 =
        // 1029, less 1024 is 5, times 10 is 50. The added 1024 steps keep small negative values
        // above zero, where integer division rounds down.
        auto snap = [n] (int v) { return n * ((v + 1024 * n + n / 2) / n - 1024); };
        // A changed size calls resized() again, which writes the snapped rectangle over the one
        // just written. A snapped size snaps to itself, so this ends there.
        setBounds (getX(), getY(), snap (w), snap (h));
    }

    if (! restoreStateInProgress)
        resizableBorder->setBounds (0, 0, w, h);
}

void TreskComponent::moved()
{
    if (getTransform().isIdentity())
        writeRectangle();
}

//==============================================================================
void TreskComponent::applyLabelSettings()
{
    // The full width is provisional: for a visible label, resized() sets the width and position
    // that the properties ask for.
    componentNameLabel.setBounds (componentNameLabel.getX(), componentNameLabel.getY(), getWidth(), labelHeight());
    componentNameLabel.setVisible ((bool) getProperty (TreskIds::componentLabelVisible));

    const bool onTop = (bool) getProperty (TreskIds::componentLabelAlwaysOnTop);
    componentNameLabel.setAlwaysOnTop (onTop);
    componentNameLabel.setText (TreskText::forDisplay (getVisibleName()), juce::dontSendNotification);
    componentNameLabel.setJustificationType (
        juce::Justification (justificationFromText (getProperty (TreskIds::componentLabelJustification).toString())));

    // Passing false brings the label forward without taking the keyboard focus.
    if (onTop)
        componentNameLabel.toFront (false);
    else
        componentNameLabel.toBack();
}

bool TreskComponent::isEditMode()
{
    auto* editor = owner.getOwnerPanel().getEditor (true);
    return editor != nullptr && (bool) editor->getProperty (TreskIds::uiPanelEditMode);
}

// In edit mode a widget marked invisible is drawn at half opacity instead of being hidden, so its
// user can still find it. Outside edit mode the opacity goes back to full, so none of that dimming
// is left when the widget is shown again.
void TreskComponent::applyVisibility()
{
    const bool visible = (bool) getProperty (TreskIds::componentVisibility);

    if (isEditMode())
    {
        if (visible)
        {
            setAlpha (1.0f);
            setVisible (true);
        }
        else
        {
            setAlpha (0.5f);
        }
    }
    else
    {
        setAlpha (1.0f);
        setVisible (visible);
    }
}

// With innerOnly, the border and the name label are left as they are, so edit mode can switch off
// the content while the widget can still be resized.
void TreskComponent::setChildrenEnabled (bool enabled, bool innerOnly)
{
    for (auto* child : getChildren())
    {
        if (innerOnly && (child == resizableBorder.get() || child == &componentNameLabel))
            continue;

        child->setEnabled (enabled);
    }
}

void TreskComponent::panelEditModeChanged (bool editMode)
{
    // Entering edit mode records and blocks the presses of the inner components. Leaving it passes
    // false, which restores them.
    holdInnerPresses (editMode && ! keepsInnerPressesInEditMode());

    auto* editor = owner.getOwnerPanel().getEditor (true);
    const bool disabledOnEdit = editor != nullptr && (bool) editor->getProperty (TreskIds::uiPanelDisabledOnEdit);

    if (editMode)
    {
        if (! (bool) getProperty (TreskIds::componentVisibility))
        {
            const auto alpha = editor != nullptr ? editor->getProperty (TreskIds::uiPanelInvisibleComponentAlpha)
                                                 : juce::var (0.5);
            // The editor's setting is kept between 0 and 1; half opacity serves when there is no
            // editor.
            setAlpha (TreskNumbers::toFloat (alpha, 0.5f, 0.0f, 1.0f));
            setVisible (true);
        }

        if (disabledOnEdit)
            setChildrenEnabled (false, true);
    }
    else
    {
        setVisible ((bool) getProperty (TreskIds::componentVisibility));

        if (disabledOnEdit)
            setChildrenEnabled (true, true);
    }
}

// Chooses the effect object; fitComponentEffect decides whether it is drawn and how large. A text
// that is none of the three names, such as the constructor's 0, keeps the choice made before.
void TreskComponent::applyComponentEffect()
{
    const auto effect = getProperty (TreskIds::componentEffect).toString();

    if (effect == "No Effect")
        chosenEffect = nullptr;

    if (effect == "Shadow")
    {
        if (shadowEffect == nullptr)
            shadowEffect = std::make_unique<juce::DropShadowEffect>();

        chosenEffect = shadowEffect.get();
    }

    if (effect == "Glow")
    {
        // The widget draws with the new one before the old one goes.
        auto glow = std::make_unique<juce::GlowEffect>();
        // The old glow is still alive here, so the new one has a different address and the
        // comparison in fitComponentEffect sees a change.
        chosenEffect = glow.get();
        fitComponentEffect();
        glowEffect = std::move (glow);
        repaint();
        return;
    }

    fitComponentEffect();
}

void TreskComponent::fitComponentEffect()
{
    // The pixels the widget covers on the screen: the framework sizes the
    // effect's image at the display's scale times the editor's zoom.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    // Without a display the scale counts as 1. A widget of 200 x 100 on a display of scale 2 at
    // zoom 1 covers 200 x 100 x 2 x 2 = 80000 pixels.
    const auto scale = (display != nullptr ? display->scale : 1.0)
                     * (double) juce::Component::getApproximateScaleFactorForComponent (this);
    const auto area = (double) getWidth() * (double) getHeight() * scale * scale;
    const auto colour = colourFromText (getProperty (TreskIds::componentEffectColour).toString());
    // Too large an area takes the effect off the widget but keeps chosenEffect, so the effect
    // returns once the widget or the zoom gets smaller.
    auto* effect = area <= maxEffectArea ? chosenEffect : nullptr;

    if (effect != nullptr && effect == shadowEffect.get())
    {
        const auto offset = [this] (const juce::Identifier& id)
        {
            return TreskNumbers::toInt (getProperty (id), 0, -maxEffectSize, maxEffectSize);
        };

        // Each pixel is blurred twice over 2 x radius (the scaled radius).
        auto radius = TreskNumbers::toInt (getProperty (TreskIds::componentEffectRadius), 1, 0, maxEffectSize);
        // Keeps area x (1 + radius x scale) within maxEffectWork. If the work allowed is 41 times
        // the area and the scale is 2, the limit is (41 - 1) / 2 = 20, and a radius of 50 becomes
        // 20. A negative limit gives 0. An empty widget skips this, as it would divide by zero.
        if (area > 0.0)
            radius = (int) juce::jlimit (0.0, (double) radius, std::floor ((maxEffectWork / area - 1.0) / scale));

        shadowEffect->setShadowProperties (juce::DropShadow (colour, radius,
                                                             { offset (TreskIds::componentEffectOffsetX),
                                                               offset (TreskIds::componentEffectOffsetY) }));
    }
    else if (effect != nullptr)
    {
        // A kernel of 2 x radius (scaled) on each side for each pixel; one
        // too small to hold a pixel draws no glow.
        auto radius = TreskNumbers::toFloat (getProperty (TreskIds::componentEffectRadius), 1.0f, 0.0f, (float) maxEffectSize);
        if (area > 0.0)
        {
            // The cost here grows with the square of the kernel: area x (1 + kernel x kernel) must
            // stay within maxEffectWork. If the work allowed is 101 times the area, the kernel is
            // 10 and, at scale 1, the radius is at most 10.49 / 2 = 5.245. The 0.49 keeps twice
            // the radius just below the half that would round up to 11.
            const auto kernel = std::floor (std::sqrt (juce::jmax (0.0, maxEffectWork / area - 1.0)));
            radius = juce::jmin (radius, (float) ((kernel + 0.49) / (2.0 * scale)));

            if (kernel < 1.0)
                effect = nullptr;
        }

        // Asks chosenEffect, as effect may have become null just above.
        if (auto* glow = dynamic_cast<juce::GlowEffect*> (chosenEffect))
            glow->setGlowProperties (radius, colour);
    }

    // Setting the effect doesn't redraw the widget by itself, hence the repaint. When just the
    // radius, colour or offset changes, the layout work that follows a property change repaints
    // it.
    if (getComponentEffect() != effect)
    {
        setComponentEffect (effect);
        repaint();
    }
}

//==============================================================================
void TreskComponent::setMouseCallback (int index, const juce::String& methodName)
{
    auto* lua = owner.getOwnerPanel().getLuaManager();
    // Without a Lua manager the slot is emptied. The index is not checked here: callers must pass
    // one below numMouseCallbacks.
    mouseCallbacks[(size_t) index] = lua != nullptr ? lua->getMethodManager().getMethod (methodName) : nullptr;
}

void TreskComponent::callMouseCallback (int index, const juce::MouseEvent& e)
{
    auto* method = mouseCallbacks[(size_t) index].get();
    if (method == nullptr || ! method->isValid())
        return;

    // The widget's own handlers go on after the script (a slider's spring).
    const TreskModulator::InUse inUse (owner);

    if (auto* lua = owner.getOwnerPanel().getLuaManager())
        lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                            TreskLuaMethodManager::Reporting::full,
                                            static_cast<TreskComponent*> (this), e);
}

// Move, enter and exit scripts run in edit mode as well; press, release, drag and double click ask
// takesPresses first.
void TreskComponent::mouseMove (const juce::MouseEvent& e)        { callMouseCallback (cbMoved, e); }
// A press in edit mode belongs to the canvas: the widget's press scripts
// wait for the panel to be played.
void TreskComponent::mouseDown (const juce::MouseEvent& e)        { if (takesPresses()) callMouseCallback (cbDown, e); }
void TreskComponent::mouseUp (const juce::MouseEvent& e)          { if (takesPresses()) callMouseCallback (cbUp, e); }
void TreskComponent::mouseDrag (const juce::MouseEvent& e)        { if (takesPresses()) callMouseCallback (cbDrag, e); }
void TreskComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (takesPresses())
        callMouseCallback (cbDoubleClick, e);
}

// The widget is a mouse listener of its inner parts, so it hears their wheel events once as a
// listener and once more as their parent. Without the check, one turn of the wheel would travel up
// to the parents twice.
void TreskComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The framework already passes the event up from the part under the mouse.
    if (e.eventComponent == this)
        juce::Component::mouseWheelMove (e, wheel);
}
void TreskComponent::mouseEnter (const juce::MouseEvent& e)       { callMouseCallback (cbEnter, e); }
void TreskComponent::mouseExit (const juce::MouseEvent& e)        { callMouseCallback (cbExit, e); }

//==============================================================================
void TreskComponent::setCustomLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    // A look already in use isn't set again. Null always goes through and takes the widget's own
    // look away. The notice below is given in either case.
    if (&getLookAndFeel() != lookAndFeel || lookAndFeel == nullptr)
        setLookAndFeel (lookAndFeel);

    customLookAndFeelChanged (lookAndFeel);
}

void TreskComponent::setCustomLookAndFeel (const luabind::adl::object& value)
{
    // A script value that yields no look leaves the present one in place.
    if (const auto look = LookAndFeelBase::fromScript (value))
        setCustomLookAndFeel (*look);
}

//==============================================================================
void TreskComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selection = dynamic_cast<TreskComponentSelection*> (source);
    if (selection == nullptr)
        return;

    if (selection->isSelected (this))
    {
        // A locked widget can be selected but gets no border, so there is nothing to resize it
        // with.
        if ((bool) getProperty (TreskIds::componentIsLocked))
            return;

        resizableBorder->setVisible (true);
    }
    else
    {
        resizableBorder->setVisible (false);
    }

    TreskComponent::resized();
}

void TreskComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A tree listener also hears changes in child trees, such as those restoreState adds; they are
    // not properties of the widget.
    if (tree != componentTree)
        return;

    // Holds the work asked for below until the method is left, on the early returns too, so a
    // label change does its label and layout work in one go.
    const WorkBatch batch (*this);

    if (id == TreskIds::componentVisibleName)
    {
        componentNameLabel.setText (TreskText::forDisplay (getVisibleName()), juce::dontSendNotification);
    }
    else if (id == TreskIds::componentLabelPosition || id == TreskIds::componentLabelHeight
             || id == TreskIds::componentLabelWidth || id == TreskIds::componentLabelVisible
             || id == TreskIds::componentLabelAlwaysOnTop || id == TreskIds::componentSentBack
             || id == TreskIds::componentLabelJustification)
    {
        requestWork (workLabel);
    }
    else if (id == TreskIds::componentMouseCursor)
    {
        using Cursor = juce::MouseCursor;
        const Cursor cursor (TreskNumbers::toEnum (getProperty (id), Cursor::NormalCursor, Cursor::ParentCursor,
                                                   Cursor::BottomRightCornerResizeCursor));
        setMouseCursor (cursor);

        // The framework takes the cursor from the component under the mouse, which is often a
        // child. The update below shows it without waiting for the mouse to move.
        for (auto* child : getChildren())
            child->setMouseCursor (cursor);

        updateMouseCursor();
    }
    else if (id == TreskIds::componentLabelColour)
    {
        TreskColourIds::set (componentNameLabel, juce::Label::textColourId, colourFromText (getProperty (id).toString()));
    }
    else if (id == TreskIds::componentLabelFont)
    {
        componentNameLabel.setFont (getFontManager().getFontFromString (getProperty (id).toString()));
    }
    else if (id == TreskIds::componentLayerUid)
    {
        // A uid naming no layer leaves the widget where it is.
        if (auto* canvas = owner.getOwnerPanel().getExistingCanvas())
            if (auto* layer = canvas->getLayer (getProperty (id).toString()))
                if (getParentComponent() != layer)
                    canvas->attachToLayer (this, layer);
    }
    else if (id == TreskIds::componentRectangle)
    {
        // This is how an undo, a restore or a script moves the widget. New bounds call moved() or
        // resized(), which write the rectangle back.
        setBounds (TreskBounds::fromText (getProperty (id).toString()));
    }
    else if (id == TreskIds::componentRadioGroupId)
    {
        owner.getOwnerPanel().updateComponentList (this, getRadioGroupId());
    }
    else if (id == TreskIds::componentGroupped)
    {
        // The group name, tab name and tab id are read at this moment, and changing them alone
        // moves nothing. They must be written before this property becomes true.
        updateOwnership ((bool) getProperty (id));
    }
    else if (id == TreskIds::componentEffect || id == TreskIds::componentEffectColour
             || id == TreskIds::componentEffectOffsetX || id == TreskIds::componentEffectOffsetY
             || id == TreskIds::componentEffectRadius)
    {
        // Applied at once, also during a restore, unlike the label settings.
        applyComponentEffect();
    }
    else if (id == TreskIds::componentVisibility)
    {
        applyVisibility();
    }
    else if (id == TreskIds::componentSnapSize)
    {
        // Kept as a number for resized(), which the layout work below runs with the new step; 0
        // turns snapping off.
        snapSize = TreskNumbers::toInt (getProperty (id), 0, 0, maxSnapSize);
    }
    else if (id == TreskIds::componentDisabled)
    {
        // Here the border and the label are switched along with the content.
        setChildrenEnabled (! (bool) getProperty (id), false);
    }
    else
    {
        // The position in mouseProperties is also the slot of the callback.
        for (int i = 0; i < numMouseCallbacks; ++i)
        {
            if (id != *mouseProperties[i])
                continue;

            const auto name = getProperty (id).toString();

            // The empty text keeps the callback; "-- None" removes it.
            if (name.isEmpty())
                return;

            if (name == "-- None")
            {
                mouseCallbacks[(size_t) i] = nullptr;
                return;
            }

            setMouseCallback (i, name);
            break;
        }
    }

    // The layout writes the rectangle itself; it need not run again for that.
    if (! restoreStateInProgress && ! writingRectangle)
        requestWork (workLayout);
}

// Queues the write for the message thread and returns before it has run, so the caller can't read
// the new value back straight away.
bool TreskComponent::postWrite (std::function<void (TreskLuaObject&)> write)
{
    // The call holds a weak reference and not the bare pointer, because the widget may be deleted
    // while the write is waiting; the write is then dropped.
    juce::MessageManager::callAsync ([widget = selfReference, write = std::move (write)]
    {
        if (auto* w = widget.get())
            write (*w);
    });
    // Says that the write was handed over, not that it has been done.
    return true;
}
