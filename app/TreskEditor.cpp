/*
 * Lays out a menu bar above the document panel, with size, limits and look taken from the
 * manager's tree and the active panel's properties. The constructor registers the commands, sizes
 * the editor and then applies the look; later calls of updateLookAndFeel follow the active panel
 * and go through setColourScheme, which swaps the look object. resized writes the bounds back to
 * the property that applySize reads, so the order of reading and resizing matters. The document
 * panel is only borrowed and is taken out again in the destructor.
 */
#include "app/TreskEditor.h"

#include "app/TreskDocumentPanel.h"
#include "foundation/TreskHostEnvironment.h"
#include "app/TreskProcessor.h"
#include "app/TreskQuitSignals.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskLookAndFeelNames.h"

TreskEditor::TreskEditor (TreskProcessor& p, TreskManager& m)
    : juce::AudioProcessorEditor (p),
      owner (m),
      processor (p)
{
    clock = [] { return juce::Time::currentTimeMillis(); };
    requestQuit = [] { TreskQuitSignals::quitApplication(); };

    lookAndFeel = std::make_unique<juce::LookAndFeel_V4> (juce::LookAndFeel_V4::getLightColourScheme());
    setLookAndFeel (lookAndFeel.get());

    auto& commands = owner.getCommandManager();
    menuBar = std::make_unique<juce::MenuBarComponent> (this);
    addAndMakeVisible (*menuBar);
    commands.setFirstCommandTarget (this);
    setApplicationCommandManagerToWatch (&commands);

    commands.registerAllCommandsForTarget (this);
    if (TreskHostEnvironment::get().isStandalone())
        if (auto* app = juce::JUCEApplication::getInstance())
            commands.registerAllCommandsForTarget (app);

    // Comes after the registrations, because registering a command gives it its default keys and
    // would overwrite the saved mapping. Text that does not parse leaves the defaults.
    if (auto xml = TreskXmlLimits::parse (owner.getManagerTree().getProperty (TreskIds::treskKeyboardMapping).toString()))
        commands.getKeyMappings()->restoreFromXml (*xml);

    owner.setEditor (this);

    addAndMakeVisible (TreskDocumentPanel::of (owner));

    // A hosted, unrestricted editor gets this corner; the restricted one gets its resizing from
    // setResizable in applySize.
    if (! TreskHostEnvironment::get().isStandalone() && ! isRestrictedInstance())
    {
        addAndMakeVisible (resizeCorner);
        resizeCorner.setAlwaysOnTop (true);
    }

    applySize();
    updateLookAndFeel();

    // These flags are taken from the panel only in the restricted instance with a panel open.
    if (isRestrictedInstance() && isPanelActive())
    {
        auto& tree = getActivePanelEditor()->getObjectTree();
        hideProgramsMenu = (bool) tree.getProperty (TreskIds::uiPanelProgramsMenuHideOnExport);
        hideMidiControllerMenu = (bool) tree.getProperty (TreskIds::uiPanelMidiControllerMenuHideOnExport);
        hideMidiThruMenu = (bool) tree.getProperty (TreskIds::uiPanelMidiThruMenuHideOnExport);
        hideMidiChannelMenu = (bool) tree.getProperty (TreskIds::uiPanelMidiChannelMenuHideOnExport);
    }
}

TreskEditor::~TreskEditor()
{
    auto& commands = owner.getCommandManager();
    // Another target may have been set since; that one is left in place.
    if (commands.getFirstCommandTarget (0) == this)
        commands.setFirstCommandTarget (nullptr);
    setApplicationCommandManagerToWatch (nullptr);

    removeChildComponent (&TreskDocumentPanel::of (owner));

    // The look object is a member of this editor, so the component, the bar and the global default
    // let go of it before it is destroyed.
    setLookAndFeel (nullptr);
    menuBar->setLookAndFeel (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    menuBar->setModel (nullptr);
}

void TreskEditor::applySize()
{
    const auto& settings = owner.getManagerTree();
    // Copied before anything resizes the editor: setMenuBarVisible below runs resized, which
    // overwrites this property with the current bounds.
    const auto boundsText = settings.getProperty (TreskIds::treskEditorBounds).toString();
    const int mode = owner.getInstanceMode();
    const bool standalone = TreskHostEnvironment::get().isStandalone();

    if (boundsText.isEmpty())
    {
        // Without any display (headless) there is nothing to centre on.
        if (standalone && (getParentComponent() != nullptr
                            || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr))
            centreWithSize (800, 600);
        else
            setBounds (getX(), getY(), 800, 600);
        return;
    }

    // Outside the single modes the saved bounds are used as they are, without the panel's size
    // rules.
    if (! TreskManager::isSingleMode (mode))
    {
        setBounds (TreskBounds::fromText (boundsText));
        return;
    }

    // A single-panel instance without its panel has nothing to show and shrinks to zero size.
    if (! isPanelActive())
    {
        setBounds (0, 0, 0, 0);
        return;
    }

    auto bounds = TreskBounds::fromText (boundsText);
    auto& tree = getActivePanelEditor()->getObjectTree();

    menuBarVisible = (bool) tree.getProperty (TreskIds::uiPanelMenuBarVisible, true);
    viewPortResizable = (bool) tree.getProperty (TreskIds::uiViewPortResizable, true);
    enableFixedAspectRatio = (bool) tree.getProperty (TreskIds::uiViewPortEnableFixedAspectRatio);
    fixedAspectRatio = TreskNumbers::toDouble (tree.getProperty (TreskIds::uiViewPortFixedAspectRatio), 0.0,
                                               1.0 / TreskNumbers::maxPixels, TreskNumbers::maxPixels);
    enableResizeLimits = (bool) tree.getProperty (TreskIds::uiViewPortEnableResizeLimits);

    // A limit that holds no usable size is no limit.
    const auto limit = [&tree] (const juce::Identifier& id)
    {
        return TreskNumbers::toInt (tree.getProperty (id), 0, 0, TreskNumbers::maxPixels);
    };

    minWidth = limit (TreskIds::uiViewPortMinWidth);
    minHeight = limit (TreskIds::uiViewPortMinHeight);
    maxWidth = limit (TreskIds::uiViewPortMaxWidth);
    maxHeight = limit (TreskIds::uiViewPortMaxHeight);

    if (menuBarVisible)
    {
        setMenuBarVisible (true);
        // The bar's height is added to the saved one: 400 with the default 24 gives 424.
        bounds.setHeight (bounds.getHeight() + getMenuBarHeight());
    }

    // The limits apply only to a restricted instance in a host; standalone and unrestricted ones
    // skip them.
    if (! standalone && mode == TreskManager::InstanceSingleRestriced)
    {
        setResizable (viewPortResizable, true);
        auto* constrainer = getConstrainer();

        if (enableFixedAspectRatio && constrainer != nullptr)
        {
            const double ratio = fixedAspectRatio > 0.0 ? fixedAspectRatio : 0.0;
            constrainer->setFixedAspectRatio (ratio);

            if (enableResizeLimits)
            {
                // The heights follow from the width limits: with a ratio of 2, widths of 400 and
                // 800 give heights of 200 and 400. The height limits are not used here.
                if (minWidth != 0 && maxWidth != 0)
                    setResizeLimits (minWidth, juce::roundToInt (minWidth / fixedAspectRatio),
                                     maxWidth, juce::roundToInt (maxWidth / fixedAspectRatio));
            }
            else
            {
                constrainer->setMinimumSize (getWidth(), getHeight());
            }
        }
        else if (enableResizeLimits && minWidth != 0 && minHeight != 0 && maxWidth != 0 && maxHeight != 0)
        {
            // All four limits must be set; a single 0 drops the other three as well.
            setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
        }
    }

    // Comes last, because setting the limits can itself resize the editor.
    setBounds (bounds);
}

//==============================================================================
int TreskEditor::getMenuBarHeight() const
{
    return TreskNumbers::toInt (owner.getManagerTree().getProperty (TreskIds::treskMenuBarHeight, 24), 24, 0, maxBarDepth);
}

void TreskEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void TreskEditor::resized()
{
    auto& documentPanel = TreskDocumentPanel::of (owner);

    if (menuBar->isVisible())
    {
        const int h = getMenuBarHeight();
        menuBar->setBounds (0, 0, getWidth(), h);
        documentPanel.setBounds (0, h, getWidth(), getHeight() - h);
    }
    else
    {
        documentPanel.setBounds (getLocalBounds());
    }

    resizeCorner.setBounds (getWidth() - 24, getHeight() - 24, 24, 24);

    // The bounds are stored without an undo step, as no undo manager is passed.
    owner.getManagerTree().setProperty (TreskIds::treskEditorBounds, getBounds().toString(), nullptr);
}

//==============================================================================
void TreskEditor::setMenuBarVisible (bool visible)
{
    menuBar->setVisible (visible);
    // A change of visibility does not lay out the children by itself.
    resized();
}

bool TreskEditor::isMenuBarVisible() const
{
    return menuBar->isVisible();
}

bool TreskEditor::isRestrictedInstance() const
{
    return owner.getInstanceMode() == TreskManager::InstanceSingleRestriced;
}

bool TreskEditor::isPanelActive (bool checkRestricted)
{
    if (owner.getActivePanel() == nullptr)
        return false;

    // With checkRestricted, an open panel in the restricted instance counts as not active.
    return ! (checkRestricted && isRestrictedInstance());
}

TreskPanel* TreskEditor::getActivePanel()
{
    return owner.getActivePanel();
}

TreskPanelEditor* TreskEditor::getActivePanelEditor()
{
    auto* panel = getActivePanel();
    return panel != nullptr ? panel->getEditor (true) : nullptr;
}

void TreskEditor::invokeCommand (int commandId, juce::Component* originatingComponent)
{
    // Runs the command on this editor directly, without the command manager's search for a target.
    InvocationInfo info (commandId);
    info.originatingComponent = originatingComponent;
    perform (info);
}

void TreskEditor::setEditorSize (int width, int height)
{
    setSize (width, height);
}

void TreskEditor::setUsingNativeAlertWindows (bool useNative)
{
    getLookAndFeel().setUsingNativeAlertWindows (useNative);
}

void TreskEditor::updateLookAndFeel()
{
    processor.sendChangeMessage();

    if (auto* panelEditor = isPanelActive() ? getActivePanelEditor() : nullptr)
    {
        auto& tree = panelEditor->getObjectTree();
        const bool visible = (bool) tree.getProperty (TreskIds::uiPanelMenuBarVisible, true);

        // Laying out only on a change avoids a needless write of the bounds.
        if (visible != menuBar->isVisible())
        {
            menuBar->setVisible (visible);
            resized();
        }

        // Legacy mode overrides the panel's own look and colour scheme.
        if ((bool) tree.getProperty (TreskIds::uiPanelLegacyMode))
            setColourScheme ("V3", {});
        else
            setColourScheme (tree.getProperty (TreskIds::uiPanelLookAndFeel).toString(),
                             tree.getProperty (TreskIds::treskColourScheme));
        return;
    }

    // Without an active panel the look is fixed and the menu bar is brought back, even if the last
    // panel hid it.
    setColourScheme ("V4 Light", {});

    if (! menuBar->isVisible())
    {
        menuBar->setVisible (true);
        resized();
    }
}

void TreskEditor::setColourScheme (const juce::String& lookAndFeelName, const juce::var& colourScheme)
{
    // Title changes and tab switches ask again for the same look: rebuilding
    // it would re-style every widget of the open panels for nothing.
    const auto key = lookAndFeelName + "|" + colourScheme.toString();
    // The key holds both parts, so a new scheme alone also rebuilds the look; V4 Light without a
    // scheme gives "V4 Light|".
    if (lookAndFeel != nullptr && key == lookAndFeelKey)
        return;

    lookAndFeelKey = key;

    auto newLookAndFeel = lookAndFeelFromName (lookAndFeelName);

    // Only V4 looks take a scheme; an empty name leaves the one they were built with.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (newLookAndFeel.get()))
    {
        if (colourScheme.toString().isNotEmpty())
        {
            v4->setColourScheme (colourSchemeFromName (colourScheme.toString()));
        }
    }

    setLookAndFeel (nullptr);
    menuBar->setLookAndFeel (nullptr);

    // The old one goes only after nothing uses it any more.
    auto previous = std::move (lookAndFeel);
    // previous keeps the old look alive until the function returns, when the component, the bar
    // and the default all use the new one.
    lookAndFeel = std::move (newLookAndFeel);

    setLookAndFeel (lookAndFeel.get());
    menuBar->setLookAndFeel (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    repaint();
    menuBar->repaint();
}

void TreskEditor::sliderValueChanged (juce::Slider* slider)
{
    // The slider is recognised by its name alone, so renaming it would break this link; without an
    // active panel the value is dropped.
    if (slider != nullptr && slider->getName() == "Snapshot delay")
        if (auto* panel = getActivePanel())
            panel->setProperty (TreskIds::panelMidiSnapshotDelay, slider->getValue(), true);
}
