/*
 * Runs the window in which a panel is edited or played: a viewport, a draggable bar and a property
 * sidebar side by side, with a fading message strip above them. Nearly all of its state sits in
 * editorTree, and a change takes effect by being written there: valueTreePropertyChanged() then
 * updates the layout, the canvas, the look-and-feel or the script method. The order of writes
 * therefore matters, as when the legacy flag must be in place before the look is named. resized()
 * also writes to the tree and so re-enters the handler, while restoreState() passes a saved tree
 * down the same path with the storing of sizes held back.
 */
#include "panel_editor/TreskPanelEditor.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelNotifier.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelProperties.h"
#include "panel_editor/TreskPanelViewport.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskLookAndFeelNames.h"

namespace
{
    juce::String colourText (juce::Colour c) { return c.toString(); }

    /** The window background with each of red, green and blue × 0.8333333, truncated. */
    juce::Colour darkerBackground (juce::Colour c)
    {
        // The cast truncates and does not round: 240 × 0.8333333 is 199.99999 and gives 199, while
        // 255 gives 212.
        auto scaled = [] (juce::uint8 v) { return (juce::uint8) ((double) v * 0.8333333); };
        return juce::Colour::fromRGBA (scaled (c.getRed()), scaled (c.getGreen()), scaled (c.getBlue()), c.getAlpha());
    }

    // Replaces whatever alpha the colour had with 178 of 255, about 70 percent.
    juce::Colour viewPortBackground (juce::Colour c) { return c.withAlpha ((juce::uint8) 0xb2); }
}

TreskPanelEditor::TreskPanelEditor (TreskPanel& p, TreskManager& o, const juce::String& windowTitle)
    : panel (p), owner (o), editorTree (TreskIds::uiPanelEditor)
{
    setName ("Tresk Panel Editor");

    selection = std::make_unique<TreskComponentSelection> (*this);
    viewport = std::make_unique<TreskPanelViewport> (*this);
    properties = std::make_unique<TreskPanelProperties> (*this);
    // The bar is given index 1, its own slot in the layout, so dragging it shifts space between
    // slots 0 and 2.
    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*viewport);
    addAndMakeVisible (*properties);
    addAndMakeVisible (*resizerBar);

    notifier = std::make_unique<TreskPanelNotifier> (*this);
    // Added without being shown; the strip appears only when notify() has something to say.
    addChildComponent (*notifier);
    notifier->setAlwaysOnTop (true);
    notifier->setVisible (false);

    resizerBar->setName ("spacerComponent");
    animator.addChangeListener (this);

    // Negative sizes are shares of the whole width, positive ones are pixels. At a width of 600
    // the outer slots prefer 420 and 180, and the layout trims them to make room for the fixed 8
    // pixels of the bar.
    layout.setItemLayout (0, -0.001, -1.0, -0.7);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.001, -1.0, -0.3);

    // The defaults go in before the editor listens, so the table keeps its
    // order; the look-and-feel is then applied through the handler.
    writeDefaults (windowTitle);
    editorTree.addListener (this);
    setName (panel.getPanelWindowTitle());
    chooseLookAndFeel();

    selection->addChangeListener (properties.get());

    // The first real layout; resized() runs inside this call and needs the children, the slot
    // limits and the edit mode set up above.
    setSize (600, 400);
    // The message is delivered later from the message loop, so the sidebar hears of the empty
    // selection after the constructor has returned.
    selection->sendChangeMessage();
    settingUp = false;
}

TreskPanelEditor::~TreskPanelEditor()
{
    releaseScriptHandles();

    // From here on weak references to the editor read as null, so their holders cannot reach it
    // while its members are going away.
    masterReference.clear();

    selection->removeChangeListener (properties.get());
    editorTree.removeListener (this);
    panel.getObjectTree().removeListener (this);

    // Trees are shared by reference, so the panel's tree would keep this one alive as its child.
    // The listeners are already off, so the removal does not call back into the editor.
    auto panelTree = panel.getObjectTree();
    if (panelTree.indexOf (editorTree) >= 0)
        panelTree.removeChild (editorTree, nullptr);

    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
    // A component must not outlive the look-and-feel it points to, so the editor and the canvas
    // let go of it before it is deleted at the end.
    setLookAndFeel (nullptr);

    if (auto* canvas = getCanvas())
        canvas->setLookAndFeel (nullptr);

    // Without a default the framework falls back to a dark look of its own,
    // which every later box and file chooser took.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefaultLook.get());
    viewPortResizedMethod = nullptr;

    // The children go first, the sidebar before the selection it listened to, and the
    // look-and-feel last, once no child is left to draw with it.
    notifier.reset();
    viewport.reset();
    resizerBar.reset();
    properties.reset();
    selection.reset();
    lookAndFeel.reset();
}

TreskPanelCanvas* TreskPanelEditor::getCanvas() const
{
    // Null before the viewport has been built and after it has been torn down, so callers test the
    // result.
    return viewport != nullptr ? viewport->getCanvas() : nullptr;
}

//==============================================================================
void TreskPanelEditor::writeDefaults (const juce::String& name)
{
    // No look of the editor's own is set yet, so these colours come from the look in force around
    // it. In legacy mode they stay; otherwise applyLookAndFeel() replaces the background and
    // tooltip colours soon after.
    auto& look = juce::Component::getLookAndFeel();
    const auto window = look.findColour (juce::ResizableWindow::backgroundColourId);

    auto set = [this] (const juce::Identifier& id, const juce::var& v) { editorTree.setProperty (id, v, nullptr); };

    set (TreskIds::name, name);
    set (TreskIds::uiPanelEditMode, true);
    set (TreskIds::uiPanelLock, false);
    set (TreskIds::uiPanelDisabledOnEdit, false);
    set (TreskIds::uiPanelMenuBarVisible, true);
    set (TreskIds::uiPanelMenuBarHideOnExport, false);
    set (TreskIds::uiPanelProgramsMenuHideOnExport, false);
    set (TreskIds::uiPanelMidiControllerMenuHideOnExport, false);
    set (TreskIds::uiPanelMidiThruMenuHideOnExport, false);
    set (TreskIds::uiPanelMidiChannelMenuHideOnExport, false);
    // Only starting values: outside a restore, resized() overwrites both sizes with what the
    // layout really gave.
    set (TreskIds::uiPanelViewPortSize, 800);
    set (TreskIds::uiPanelPropertiesSize, 300);
    set (TreskIds::uiViewPortResizable, true);
    set (TreskIds::uiViewPortShowScrollBars, true);
    set (TreskIds::uiViewPortWidth, 400);
    set (TreskIds::uiViewPortHeight, 400);
    set (TreskIds::uiViewPortEnableResizeLimits, false);
    set (TreskIds::uiViewPortMinWidth, 0);
    set (TreskIds::uiViewPortMinHeight, 0);
    set (TreskIds::uiViewPortMaxWidth, 0);
    set (TreskIds::uiViewPortMaxHeight, 0);
    set (TreskIds::uiViewPortEnableFixedAspectRatio, false);
    set (TreskIds::uiViewPortFixedAspectRatio, 1.5);
    set (TreskIds::uiPanelZoom, 1.0);
    set (TreskIds::uiPanelViewPortBackgroundColour, colourText (viewPortBackground (window)));
    set (TreskIds::uiPanelBackgroundColour, colourText (window));
    set (TreskIds::uiPanelBackgroundColour1, colourText (window));
    set (TreskIds::uiPanelBackgroundColour2, colourText (darkerBackground (window)));
    set (TreskIds::uiPanelBackgroundGradientType, 0);
    set (TreskIds::uiPanelImageResource, "-- None");
    set (TreskIds::uiPanelImageAlpha, 255);
    set (TreskIds::uiPanelImageLayout, 64);
    set (TreskIds::uiPanelSnapActive, true);
    set (TreskIds::uiPanelSnapSize, 8);
    set (TreskIds::uiPanelPropertiesOnRight, false);
    set (TreskIds::luaPanelPaintBackground, "-- None");
    // Nobody listens yet, so this text is not looked up as a method name, as the handler would do
    // with any text that is not empty.
    set (TreskIds::luaViewPortResized, "-- None");
    set (TreskIds::luaPanelResized, "-- None");
    set (TreskIds::luaPanelFileDragDropHandler, "-- None");
    set (TreskIds::luaPanelFileDragEnterHandler, "-- None");
    set (TreskIds::luaPanelFileDragExitHandler, "-- None");
    set (TreskIds::uiPanelInvisibleComponentAlpha, 0.5);
    set (TreskIds::uiPanelTooltipPlacement, 2);
    set (TreskIds::uiPanelTooltipFont, "12.0");   // a plain 12-point default font
    set (TreskIds::uiPanelTooltipColour, colourText (look.findColour (juce::Label::textColourId)));
    set (TreskIds::uiPanelTooltipBackgroundColour, colourText (look.findColour (juce::BubbleComponent::backgroundColourId)));
    set (TreskIds::uiPanelTooltipOutlineColour, colourText (look.findColour (juce::BubbleComponent::outlineColourId)));
    set (TreskIds::uiPanelTooltipCornerRound, 1.0);
}

// Picks the starting look from the manager's settings: one of four legacy texts gives "V3",
// anything else a "V4" scheme. The legacy flag is written before the look because
// applyLookAndFeel() reads it to decide whether the tree's colours are replaced.
void TreskPanelEditor::chooseLookAndFeel()
{
    const auto legacy = owner.getManagerTree().getProperty (TreskIds::treskLegacyMode).toString();

    // A true value and the number 1 both turn into the text "1", so one comparison covers them.
    for (auto* name : { "1", "V3", "V2", "V1" })
    {
        if (legacy == name)
        {
            editorTree.setProperty (TreskIds::uiPanelLegacyMode, "1", nullptr);
            editorTree.setProperty (TreskIds::uiPanelLookAndFeel, "V3", nullptr);
            return;
        }
    }

    auto scheme = owner.getManagerTree().getProperty (TreskIds::treskColourScheme).toString();
    if (scheme.isEmpty())
        scheme = "Light";

    editorTree.setProperty (TreskIds::uiPanelLegacyMode, false, nullptr);
    // A tree reports only values that differ, so this step makes the next write count as a change
    // even if the tree already held that scheme. The scheme gets its prefix only when it lacks
    // one: "Light" becomes "V4 Light", while a text starting with "V4 " is kept.
    editorTree.setProperty (TreskIds::uiPanelLookAndFeel, "V4", nullptr);
    editorTree.setProperty (TreskIds::uiPanelLookAndFeel, scheme.startsWith ("V4 ") ? scheme : "V4 " + scheme, nullptr);
}

//==============================================================================
void TreskPanelEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    // Each write that changes the value re-enters resized() through the handler. The nested call
    // finds the same width and height, which are then no change, and so the recursion ends.
    editorTree.setProperty (TreskIds::uiViewPortWidth, w, nullptr);
    editorTree.setProperty (TreskIds::uiViewPortHeight, h, nullptr);

    if (notifier != nullptr)
        notifier->setBounds (0, h - 28, w - 32, 20);

    if (! (bool) editorTree.getProperty (TreskIds::uiPanelEditMode))
    {
        // The layout runs with no components so that its slot sizes still follow the window, while
        // the viewport alone is given at least the full width.
        juce::Component* none[] = { nullptr, nullptr, nullptr };
        layout.layOutComponents (none, 3, 0, 0, w, h, false, true);
        viewport->setBounds (0, 0, juce::jmax (layout.getItemCurrentAbsoluteSize (0), w), h);
    }
    else
    {
        juce::Component* columns[] = { viewport.get(), resizerBar.get(), properties.get() };

        if ((bool) editorTree.getProperty (TreskIds::uiPanelPropertiesOnRight))
            std::swap (columns[0], columns[2]);

        // The last two arguments put the columns side by side and give each the full height.
        layout.layOutComponents (columns, 3, 0, 0, w, h, false, true);
    }

    // While a state is restored the layout still has its old sizes; storing them would overwrite
    // the saved ones before editModeChanged() has read them.
    if (! restoring)
    {
        editorTree.setProperty (TreskIds::uiPanelViewPortSize, layout.getItemCurrentAbsoluteSize (0), nullptr);
        editorTree.setProperty (TreskIds::uiPanelPropertiesSize, layout.getItemCurrentAbsoluteSize (2), nullptr);
    }

    // The method, its validity and the Lua manager are tested on each call, as any of them may be
    // absent. Nested calls get here too, so a resize that changes both width and height runs the
    // script method three times.
    if (auto* method = viewPortResizedMethod.get())
        if (method->isValid())
            if (auto* lua = panel.getLuaManager())
                lua->getMethodManager().call (method, &panel);
}

//==============================================================================
void TreskPanelEditor::editModeChanged()
{
    // Lets restoreState() tell whether a property write has already applied the mode.
    ++editModeChanges;
    const bool editMode = (bool) editorTree.getProperty (TreskIds::uiPanelEditMode);
    panel.setEditMode (editMode);

    auto* canvas = getCanvas();
    const bool disableCombos = (bool) editorTree.getProperty (TreskIds::uiPanelDisableCombosOnEdit);

    if (editMode)
    {
        // Sizes in pixels, or proportions below zero; a file may hold anything.
        auto size = [this] (const juce::Identifier& id, double fallback)
        {
            const auto& value = editorTree.getProperty (id);
            return value.isVoid() ? fallback : TreskNumbers::toDouble (value, fallback, -1.0, (double) TreskNumbers::maxPixels);
        };

        // Only the preferred sizes change; the limits from 0.1 to 100 percent stay as the
        // constructor set them, and so does the bar.
        layout.setItemLayout (0, -0.001, -1.0, size (TreskIds::uiPanelViewPortSize, -0.7));
        layout.setItemLayout (2, -0.001, -1.0, size (TreskIds::uiPanelPropertiesSize, -0.3));

        resizerBar->setVisible (true);
        properties->setVisible (true);

        if (canvas != nullptr)
            canvas->getResizeFrame().setVisible (true);

        if (disableCombos)
            enableCombos (false);
    }
    else
    {
        selection->clearSelection();
        resizerBar->setVisible (false);
        properties->setVisible (false);

        if (canvas != nullptr)
            canvas->getResizeFrame().setVisible (false);

        // If the option was switched off during editing, the handler enabled the combos at that
        // moment, so skipping this leaves none disabled.
        if (disableCombos)
            enableCombos (true);
    }

    // Showing or hiding children and changing slot sizes moves nothing by itself.
    resized();
}

// Reaches only the combos that exist at the time of the call; one added later keeps its own state
// until the next call.
void TreskPanelEditor::enableCombos (bool enable)
{
    for (int i = 0; i < panel.getNumModulators(); ++i)
        if (auto* widget = panel.getModulatorByIndex (i)->getComponent())
            if (widget->getProperty (TreskIds::uiType).toString() == TreskIds::uiCombo.toString())
                widget->setEnabled (enable);
}

// Swaps in the look made from the name. The new look is handed to the canvas, the editor and the
// framework default before the old one is deleted, so none of them is left pointing at a dead
// object.
void TreskPanelEditor::applyLookAndFeel (const juce::String& name)
{
    auto look = lookAndFeelFromName (name);

    if (auto* canvas = getCanvas())
        canvas->setLookAndFeel (look.get());

    setLookAndFeel (look.get());
    // Remembers the default only when it is not this editor's own look. With a default D, applying
    // "V3" stores D; applying "V4" afterwards finds the editor's "V3" as default and keeps D for
    // the destructor to put back.
    if (auto* current = &juce::LookAndFeel::getDefaultLookAndFeel(); current != lookAndFeel.get())
        previousDefaultLook = current;
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    // After the swap the local pointer owns the old look, and the reset deletes it.
    std::swap (lookAndFeel, look);
    look.reset();

    // Legacy panels keep the colours in their tree. Otherwise the new look's colours replace them,
    // and each background colour that differs re-enters the handler and causes a layout.
    if (! (bool) editorTree.getProperty (TreskIds::uiPanelLegacyMode))
    {
        const auto window = lookAndFeel->findColour (juce::ResizableWindow::backgroundColourId);
        auto set = [this] (const juce::Identifier& id, juce::Colour c) { editorTree.setProperty (id, colourText (c), nullptr); };

        set (TreskIds::uiPanelViewPortBackgroundColour, viewPortBackground (window));
        set (TreskIds::uiPanelBackgroundColour, window);
        set (TreskIds::uiPanelBackgroundColour1, window);
        set (TreskIds::uiPanelBackgroundColour2, darkerBackground (window));
        set (TreskIds::uiPanelTooltipBackgroundColour, lookAndFeel->findColour (juce::BubbleComponent::backgroundColourId));
        set (TreskIds::uiPanelTooltipOutlineColour, lookAndFeel->findColour (juce::BubbleComponent::outlineColourId));
        set (TreskIds::uiPanelTooltipColour, lookAndFeel->findColour (juce::Label::textColourId));
    }

    owner.updateEditorLookAndFeel();

    properties->refreshAll();
    selection->sendChangeMessage();
}

void TreskPanelEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears of changes in child trees, so those of another type are dropped
    // here.
    if (! tree.hasType (TreskIds::uiPanelEditor))
        return;

    const auto& value = tree.getProperty (property);

    if (property == TreskIds::uiPanelEditMode)
    {
        editModeChanged();
    }
    else if (property == TreskIds::luaViewPortResized)
    {
        // Empty text leaves the method set earlier in place, whereas a name that arrives while
        // there is no Lua manager clears it.
        if (value.toString().isEmpty())
            return;

        auto* lua = panel.getLuaManager();
        viewPortResizedMethod = lua != nullptr ? lua->getMethodManager().getMethod (value.toString()) : nullptr;
    }
    else if (property == TreskIds::uiPanelSnapSize)
    {
        repaint();
    }
    else if (property == TreskIds::name)
    {
        // The new name serves only as a signal; the text shown is the title the panel returns.
        setName (panel.getPanelWindowTitle());
    }
    else if (property == TreskIds::uiPanelPropertiesOnRight)
    {
        properties->setTabsAtLeft ((bool) value);

        if (! owner.isRestoring())
            resized();
    }
    else if (property == TreskIds::uiPanelCanvasRectangle)
    {
        if (auto* canvas = getCanvas())
        {
            // A canvas of 600 by 400 stores the ratio 1.5. When the ratio differs from the stored
            // one, that write comes back through this handler and lays out once before the call
            // below.
            canvas->setBounds (TreskPanelCanvas::boundsFromText (value.toString()));

            // An empty canvas has no ratio; the last one is kept.
            if (canvas->getWidth() > 0 && canvas->getHeight() > 0)
                editorTree.setProperty (TreskIds::uiViewPortFixedAspectRatio,
                                        (double) canvas->getWidth() / (double) canvas->getHeight(), nullptr);
        }

        resized();
    }
    else if (property == TreskIds::uiViewPortResizable || property == TreskIds::uiViewPortShowScrollBars
             || property == TreskIds::uiViewPortEnableFixedAspectRatio || property == TreskIds::uiViewPortFixedAspectRatio
             || property == TreskIds::uiViewPortEnableResizeLimits || property == TreskIds::uiViewPortMinWidth
             || property == TreskIds::uiViewPortMinHeight || property == TreskIds::uiViewPortMaxWidth
             || property == TreskIds::uiViewPortMaxHeight || property == TreskIds::uiViewPortWidth
             || property == TreskIds::uiViewPortHeight
             || property == TreskIds::uiPanelBackgroundGradientType || property == TreskIds::uiPanelViewPortBackgroundColour
             || property == TreskIds::uiPanelBackgroundColour || property == TreskIds::uiPanelBackgroundColour1
             || property == TreskIds::uiPanelBackgroundColour2)
    {
        resized();
    }
    else if (property == TreskIds::uiPanelDisableCombosOnEdit)
    {
        // Combos are disabled only when the option and edit mode are both on; each other
        // combination enables them.
        enableCombos (! ((bool) value && (bool) editorTree.getProperty (TreskIds::uiPanelEditMode)));
    }
    else if (property == TreskIds::uiPanelZoom)
    {
        if (auto* canvas = getCanvas())
        {
            // Zooms about the centre of the canvas in its parent's coordinates. Dividing by 2.0
            // keeps half pixels: x 10 and width 401 give 210.5.
            const auto b = canvas->getBoundsInParent();
            viewport->setZoom ((double) value, b.getX() + b.getWidth() / 2.0, b.getY() + b.getHeight() / 2.0);
        }
    }
    else if (property == TreskIds::uiPanelMenuBarVisible)
    {
        owner.updateEditorLookAndFeel();
    }
    else if (property == TreskIds::uiPanelLookAndFeel)
    {
        // "Default" is stored but leaves the current look in use.
        if (value.toString() != "Default")
            applyLookAndFeel (value.toString());
    }
}

void TreskPanelEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The animator also reports the start of an animation, and reports arrive late. Testing that
    // nothing is running keeps a newly started message from being hidden by the report of the one
    // before.
    if (source == &animator && notifier != nullptr && ! animator.isAnimating())
        notifier->setVisible (false);
}

//==============================================================================
void TreskPanelEditor::notify (const juce::String& text, int level)
{
    // The time falls back to 2000 milliseconds, and a value of 0 turns messages off.
    const int time = TreskNumbers::toInt (panel.getProperty (TreskIds::panelMessageTime), 2000, 0);

    if (notifier == nullptr || time <= 0)
        return;

    // Cancelling jumps the earlier fade to its end, where the strip is transparent. It must come
    // before the alpha is set back to 1, or the new message would not be seen.
    animator.cancelAllAnimations (true);

    notifier->setVisible (true);
    notifier->setMouseCursor (juce::MouseCursor::NormalCursor);
    notifier->setBounds (0, getHeight() - 28, getWidth(), 20);
    notifier->setAlpha (1.0f);
    notifier->setNotification (text, level);

    // The target bounds are the present ones, so only the alpha changes, falling to 0 at an even
    // speed over the whole time.
    animator.animateComponent (notifier.get(), notifier->getBounds(), 0.0f, time, false, 1.0, 1.0);
}

void TreskPanelEditor::notificationClicked (const juce::MouseEvent&)
{
    // Jumps to the end of the fade; the animator's report then hides the strip through
    // changeListenerCallback().
    animator.cancelAllAnimations (true);
}

//==============================================================================
void TreskPanelEditor::restoreState (const juce::ValueTree& savedPanel)
{
    setVisible (false);
    restoring = true;
    // Put back to its former value on return, unlike the restoring flag, which is cleared by hand
    // below.
    const juce::ScopedValueSetter<bool> applying (settingUp, true);

    const auto savedEditor = savedPanel.getChildWithName (TreskIds::uiPanelEditor);
    restoreProperties (savedEditor, editorTree);

    // A state saved without the legacy property is taken as a legacy one and gets "V3". The flag
    // again goes first, so that applying the look does not replace the restored colours.
    if (! savedEditor.isValid() || ! savedEditor.hasProperty (TreskIds::uiPanelLegacyMode))
    {
        editorTree.setProperty (TreskIds::uiPanelLegacyMode, true, nullptr);
        editorTree.setProperty (TreskIds::uiPanelLookAndFeel, "V3", nullptr);
    }

    if (auto* canvas = getCanvas())
        canvas->restoreState (savedPanel);

    selection->sendChangeMessage();

    // Read after the properties are restored, so only the write below can raise the count. If edit
    // mode was already off, that write is no change and the mode is applied explicitly.
    const int changesBefore = editModeChanges;
    const int mode = owner.getInstanceMode();
    if (mode == TreskManager::InstanceSingle || mode == TreskManager::InstanceSingleRestriced)
    {
        panel.setProperty (TreskIds::uiPanelEditMode, false, true);
        // The editor reads its own tree: a single-panel instance opens played.
        editorTree.setProperty (TreskIds::uiPanelEditMode, false, nullptr);
    }

    // When that change has just applied the mode (a full rebuild of the
    // panel's MIDI matching tables among it), nothing has changed since.
    if (editModeChanges == changesBefore)
        editModeChanged();
    // Cleared only after the mode has been applied, when the saved slot sizes have been read;
    // later layouts store their sizes again.
    restoring = false;
    setVisible (true);
}

//==============================================================================
juce::AffineTransform TreskPanelEditor::getSelectionMoveTransform (int x, int y)
{
    // With nothing selected the result is the identity transform, which moves nothing.
    if (selection->getNumSelected() == 0)
        return {};

    juce::Rectangle<int> box;
    bool first = true;

    for (auto* widget : *selection)
    {
        // The first widget starts the box, so the empty rectangle at 0, 0 has no part in it.
        box = first ? widget->getBoundsInParent() : box.getUnion (widget->getBoundsInParent());
        first = false;
    }

    // Moves the top left corner of the common box to the given point. Widgets at 40, 30 and 100,
    // 10 have their corner at 40, 10, so a target of 48, 16 shifts both by 8, 6 and keeps their
    // distance.
    return juce::AffineTransform::translation ((float) (x - box.getX()), (float) (y - box.getY()));
}

void TreskPanelEditor::reloadResources (juce::Array<TreskPanelResource*> changed)
{
    // Each modulator that has a widget passes on the whole list; no choice is made here by which
    // resources a widget uses.
    for (int i = 0; i < panel.getNumModulators(); ++i)
        if (auto* widget = panel.getModulatorByIndex (i)->getComponent())
            widget->reloadResources (changed);

    resized();
}

//==============================================================================
void TreskPanelEditor::setProperty (const juce::Identifier& name, const juce::var& value, bool)
{
    // The third argument is ignored and no undo step is recorded. A changed value has been applied
    // by the handler when this returns; an equal one does nothing.
    editorTree.setProperty (name, value, nullptr);
}

const juce::var& TreskPanelEditor::getProperty (const juce::Identifier& name) const
{
    // An absent property gives a void value. The reference points into the tree, so copy it before
    // changing or removing that property.
    return editorTree.getProperty (name);
}
