/*
 * Runs the main window from restored state to kept state. The constructor creates the processor,
 * restores its session, builds the editor from that and sizes the window before showing it. While
 * it runs, moves and resizes are noted in the settings, and a "save" message stores the processor
 * state. The destructor keeps the state a last time and then takes editor and processor down in
 * order. A null processor marks a window whose processor was unusable, and a null settings pointer
 * one with nowhere to store; most methods test for these.
 */
#include "app/TreskStandaloneWindow.h"
#include "app/TreskClickToFront.h"

#include "foundation/TreskDialogs.h"
#include "app/TreskEditor.h"
#include "app/TreskDocumentPanel.h"
#include "app/TreskProcessor.h"
#include "app/TreskQuitSignals.h"
#include "app/TreskShortcutKeys.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "manager/TreskSessionSlots.h"
#include "manager/TreskSettingsStore.h"
#include "panel/TreskPanel.h"
#include "app/TreskWindowManager.h"

#include <cstdio>

namespace
{
    // Names of the two settings entries. The second is used when there is no session store, which
    // otherwise holds the processor state.
    const char* const windowStateKey = "TRESK_WINDOW_STATE";
    const char* const filterStateKey = "TRESK_FILTER_STATE";


    // Drops line breaks and the XML header so that the state fits in a single settings value.
    juce::String oneLine (const juce::XmlElement& xml)
    {
        return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

TreskStandaloneWindow::TreskStandaloneWindow (const juce::String& title, juce::Colour background)
    : TreskStandaloneWindow (title, background, Options())
{
}

// Steps follow a fixed order: the state is restored before the editor is created, and the size is
// settled before the window is shown. Without a valid processor the constructor leaves early and
// the window is never made visible here.
TreskStandaloneWindow::TreskStandaloneWindow (const juce::String& title, juce::Colour background, Options options)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons, true),
      requestQuit (options.requestQuit ? options.requestQuit : [] { TreskQuitSignals::quitApplication(); }),
      findSettings (options.findSettings)
{
    // Keeps resized() from storing the interim sizes set during construction over the user's saved
    // one.
    restoring = true;

    filter = options.createProcessor ? options.createProcessor() : std::make_unique<TreskProcessor>();

    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (800, 600);

    // filter owns the object; processor is a typed view of it and must never be deleted.
    processor = dynamic_cast<TreskProcessor*> (filter.get());

    if (processor == nullptr || processor->getManager() == nullptr)
    {
        // A processor without a manager is treated like none, so later code can dereference
        // getManager() after testing processor alone.
        processor = nullptr;
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "TRESK",
                                          "The filter object is not a valid Tresk Processor", { "OK" });
        return;
    }

    // Gives the processor a sample rate and block size before any state reaches it.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    auto& manager = *processor->getManager();
    shortcutKeys = std::make_unique<TreskShortcutKeys> (*manager.getCommandManager().getKeyMappings());
    addKeyListener (shortcutKeys.get());
    manager.addActionListener (this);
    processor->addChangeListener (this);

    settings = getGlobalSettings();

    if (settings == nullptr)
    {
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "TRESK",
                                          "Can't find any application properties", { "OK" });
    }
    else
    {
        // The manager's own settings hold the sessions of every running copy.
        if (! findSettings)
            sessionStore = manager.getSettingsStore();

        // The session store is told whether several instances may run; without a store the state
        // comes from the settings entry. A null result means nothing to restore, and the processor
        // keeps its initial state.
        auto xml = sessionStore != nullptr
                       ? sessionStore->takeSession (manager.getInstanceMode() == TreskManager::InstanceMulti)
                       : TreskXmlLimits::parse (settings->getValue (filterStateKey));

        if (xml != nullptr)
            processor->setStateFromXml (xml.get());

        if (sessionStore != nullptr)
        {
            // Copies the tree's properties without its children, as they stand after the restore,
            // and reports them to the store.
            juce::ValueTree properties (manager.getManagerTree().getType());
            properties.copyPropertiesFrom (manager.getManagerTree(), nullptr);
            if (auto restored = properties.createXml())
                sessionStore->sessionRestored (TreskSessionSlots::propertiesOf (*restored));
        }

        // Must follow the restore, so that the editor is built on the restored panels.
        auto* editor = processor->createEditorIfNeeded();

        if (getName() != manager.getInstanceName())
            setName (manager.getInstanceName());

        // A stored window position wins. Otherwise the window is sized around the panel's canvas
        // and centred.
        const auto windowState = settings->getValue (windowStateKey);

        if (windowState.isNotEmpty())
        {
            restoreWindowStateFromString (TreskWindowManager::limitedToScreen (windowState));
        }
        else
        {
            const auto panelEditor = manager.getInstanceTree().getChildWithName (TreskIds::uiPanelEditor);

            if (panelEditor.isValid())
            {
                auto canvas = TreskBounds::fromText (panelEditor.getProperty (TreskIds::uiPanelCanvasRectangle,
                                                                              "0 0 800 600").toString());

                // The canvas fits: the menu bar and the tabs around the
                // panel come on top of it.
                const auto frame = TreskDocumentPanel::of (manager).getDocumentFrame();
                // With a canvas 600 high, a document frame taking 30 and a visible menu bar of 24,
                // the height is 600 + 30 + 24 = 654.
                int height = canvas.getHeight() + frame.getTopAndBottom();

                if ((bool) panelEditor.getProperty (TreskIds::uiPanelMenuBarVisible))
                    height += TreskNumbers::toInt (manager.getManagerTree().getProperty (TreskIds::treskMenuBarHeight, 24),
                                                   24, 0, TreskEditor::maxBarDepth);

                centreWithSize (canvas.getWidth() + frame.getLeftAndRight(), height);
            }
        }

        // The window now owns the editor. The false keeps the window size chosen above instead of
        // shrinking it to the editor's.
        if (editor != nullptr)
            setContentOwned (editor, false);
    }

    if (options.duringConstruction)
        options.duringConstruction (*this);

    applyInstanceSizing();

    // Showing lays the window out once more; that is no resize to keep.
    setVisible (true);
    restoring = false;
}

// Reads the panel's sizing properties and, in the restricted single mode, turns them into resize
// rules. Needs a valid processor. Missing properties fall back to a resizable window with no fixed
// ratio and no limits.
void TreskStandaloneWindow::applyInstanceSizing()
{
    auto& manager = *processor->getManager();
    const auto panelEditor = manager.getInstanceTree().getChildWithName (TreskIds::uiPanelEditor);

    const auto canvas = TreskBounds::fromText (panelEditor.getProperty (TreskIds::uiPanelCanvasRectangle).toString());
    canvasWidth = canvas.getWidth();
    canvasHeight = canvas.getHeight();
    viewPortResizable = (bool) panelEditor.getProperty (TreskIds::uiViewPortResizable, true);
    enableFixedAspectRatio = (bool) panelEditor.getProperty (TreskIds::uiViewPortEnableFixedAspectRatio, false);
    enableResizeLimits = (bool) panelEditor.getProperty (TreskIds::uiViewPortEnableResizeLimits, false);

    // A limit that holds no usable size is no limit.
    const auto limit = [&panelEditor] (const juce::Identifier& id)
    {
        return TreskNumbers::toInt (panelEditor.getProperty (id), 0, 0, TreskNumbers::maxPixels);
    };

    minWidth = limit (TreskIds::uiViewPortMinWidth);
    minHeight = limit (TreskIds::uiViewPortMinHeight);
    maxWidth = limit (TreskIds::uiViewPortMaxWidth);
    maxHeight = limit (TreskIds::uiViewPortMaxHeight);

    // Without a native peer the borders keep their value of 0.
    if (auto* peer = getPeer())
    {
        const auto frame = peer->getFrameSize();
        borderTop = frame.getTop();
        borderLeft = frame.getLeft();
        borderBottom = frame.getBottom();
        borderRight = frame.getRight();
    }

    // The ratio covers the window with its borders. A canvas of 800 by 600 with a top border of 30
    // gives 800 / 630, about 1.27. A height of 0 gives 0 instead of a division by zero.
    const int framedHeight = canvasHeight + borderTop + borderBottom;
    aspectRatio = framedHeight != 0 ? (double) (canvasWidth + borderLeft + borderRight) / framedHeight : 0.0;

    // In the other modes the user may resize freely, and the values read above put no constraint
    // on the window.
    if (manager.getInstanceMode() != TreskManager::InstanceSingleRestriced)
    {
        setResizable (true, true);
        return;
    }

    setResizable (viewPortResizable, true);

    // setResizeLimits() installs the window's default constrainer, so the pointer fetched next is
    // not null. The wide range leaves the size practically unlimited.
    if (getConstrainer() == nullptr)
        setResizeLimits (0, 0, 0x3fffffff, 0x3fffffff);

    auto* constrainer = getConstrainer();

    if (enableFixedAspectRatio)
    {
        // A ratio of 0 tells the constrainer to fix no ratio.
        const double ratio = aspectRatio > 0.0 ? aspectRatio : 0.0;
        constrainer->setFixedAspectRatio (ratio);

        if (enableResizeLimits)
        {
            // Without a usable ratio no height can follow from a width.
            if (minWidth != 0 && maxWidth != 0 && ratio > 0.0)
                setResizeLimits (minWidth, juce::roundToInt (minWidth / ratio),
                                 maxWidth, juce::roundToInt (maxWidth / ratio));
            else
                constrainer->setMinimumSize (canvasWidth, framedHeight);
        }
    }
    else if (enableResizeLimits && minWidth != 0 && minHeight != 0 && maxWidth != 0 && maxHeight != 0)
    {
        // The limits describe the canvas, so the borders are added: a minimum of 400 by 300 with a
        // top border of 30 becomes 400 by 330. If one of the four is 0, none is applied.
        setResizeLimits (minWidth + borderLeft + borderRight, minHeight + borderTop + borderBottom,
                         maxWidth + borderLeft + borderRight, maxHeight + borderTop + borderBottom);
    }
}

// The order matters: listeners go first so no callback reaches a half-destroyed window, then the
// state is kept while processor and settings still exist, then the editor goes, and the processor
// last.
TreskStandaloneWindow::~TreskStandaloneWindow()
{
    if (processor != nullptr)
    {
        processor->removeChangeListener (this);
        processor->getManager()->removeActionListener (this);
        removeKeyListener (shortcutKeys.get());
    }

    // The quit's keeping: a run that could not keep its state says so and
    // ends with a code of its own.
    if (! keepState())
    {
        const auto where = settings != nullptr ? settings->getFile().getFullPathName() : juce::String ("the settings");
        std::fprintf (stderr, "TreskX: the state could not be kept in %s: the open panels as they stand now are not "
                              "kept (the log says why).\n", where.toRawUTF8());

        // The application object can be absent, for example when the window is built outside a
        // JUCE application.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->setApplicationReturnValue (stateNotKeptExitCode);
    }

    if (processor != nullptr)
    {
        // The processor must forget its editor before the window deletes it, and both must happen
        // before the processor is destroyed.
        if (auto* editor = processor->getActiveEditor(); editor != nullptr && getContentComponent() == editor)
        {
            processor->editorBeingDeleted (editor);
            clearContentComponent();
        }
    }

    // Cleared before the processor goes, as it takes the manager with it; resized() and moved()
    // test settings for null.
    settings = nullptr;
    sessionStore = nullptr;
    processor = nullptr;
    filter.reset();
}

//==============================================================================
juce::PropertiesFile* TreskStandaloneWindow::getGlobalSettings()
{
    if (processor == nullptr)
        return nullptr;

    auto& manager = *processor->getManager();
    return findSettings ? findSettings (manager) : manager.getGlobalSettings();
}

// Returns true when there is no processor or no settings, since nothing was due to be written.
// Window state and settings-based processor state are only set in the properties file here;
// keepState() forces the write.
bool TreskStandaloneWindow::saveState()
{
    if (processor == nullptr || settings == nullptr)
        return true;

    settings->setValue (windowStateKey, getWindowStateAsString());

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    // The processor delivers its state as a binary block, which is read back into XML for storing.
    // An empty block gives null, and whatever was stored before stays.
    auto xml = block.getSize() > 0 ? TreskProcessor::readStateXml (block.getData(), (int) block.getSize()) : nullptr;

    if (sessionStore != nullptr)
    {
        // Written at once, beside what other running copies keep there.
        if (xml != nullptr)
        {
            if (! sessionStore->keepSession (*xml))
                return false;

            // Signalled here as well as in keepState(), because a "save" message calls saveState()
            // directly.
            TreskQuitSignals::stateKept();
        }
    }
    else if (xml != nullptr)
    {
        settings->setValue (filterStateKey, oneLine (*xml));
    }

    return true;
}

// Keeping comes before ending the session, since the copy stores no panels once it has let go.
void TreskStandaloneWindow::handOverSession()
{
    keepState();

    if (sessionStore != nullptr)
        sessionStore->endSession();
}

bool TreskStandaloneWindow::keepState()
{
    bool kept = saveState();

    // saveIfNeeded() stands first so that the file is written even if saveState() failed; with the
    // operands swapped, the short circuit would skip it. It returns true when nothing had changed.
    if (settings != nullptr)
        kept = settings->saveIfNeeded() && kept;

    if (kept)
        TreskQuitSignals::stateKept();

    return kept;
}

void TreskStandaloneWindow::resized()
{
    juce::DocumentWindow::resized();

    // settings is null early in construction and late in destruction, when the base class can
    // still cause a resize.
    if (! restoring && settings != nullptr)
        settings->setValue (windowStateKey, getWindowStateAsString());
}

void TreskStandaloneWindow::moved()
{
    juce::DocumentWindow::moved();

    if (settings != nullptr)
        settings->setValue (windowStateKey, getWindowStateAsString());
}

// This handler and the three focus handlers below call the base class first and then follow(), so
// it runs with the window's new state.
void TreskStandaloneWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    TreskClickToFront::follow (*this);
}

void TreskStandaloneWindow::focusGained (FocusChangeType cause)
{
    juce::DocumentWindow::focusGained (cause);
    TreskClickToFront::follow (*this);
}

void TreskStandaloneWindow::focusLost (FocusChangeType cause)
{
    juce::DocumentWindow::focusLost (cause);
    TreskClickToFront::follow (*this);
}

void TreskStandaloneWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    juce::DocumentWindow::focusOfChildComponentChanged (cause);
    TreskClickToFront::follow (*this);
}

void TreskStandaloneWindow::closeButtonPressed()
{
    // A window without a processor quits unasked; otherwise the manager can refuse, and the window
    // stays open.
    if (processor == nullptr || processor->getManager()->canCloseWindow())
        requestQuit();
}

void TreskStandaloneWindow::actionListenerCallback (const juce::String& message)
{
    // Other messages are ignored, and the settings file is not forced to disk here.
    if (message == "save")
        saveState();
}

// In a single mode the title is the instance's name. Otherwise it is built from the active panel:
// a panel titled "Mixer" gives "TreskX - Mixer", and no active panel gives plain "TreskX".
void TreskStandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (processor == nullptr)
        return;

    auto& manager = *processor->getManager();
    const int mode = manager.getInstanceMode();

    if (TreskManager::isSingleMode (mode))
    {
        setName (TreskText::forDisplay (manager.getInstanceTree().getProperty (TreskIds::name).toString()));
        return;
    }

    juce::String title ("TreskX");

    if (auto* panel = manager.getActivePanel())
        title << " - " << panel->getPanelWindowTitle();

    setName (title);
}
