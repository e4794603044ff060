/*
 * Builds a panel, takes it down again and keeps its basic state: the restore and program flags,
 * the change count, the property access and the way to its editor. The property tree is the
 * centre: the trees of the Lua manager, windows, resources and editor hang below it, and the panel
 * listens to it. Construction ends with the start of the input threads, and destruction joins them
 * before it deletes the modulators they work with. The fallback panel has neither undo nor Lua
 * manager, which is why several methods test for null.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "modulators/TreskPanelMIDISnapshot.h"
#include "modulators/TreskSysexProcessor.h"
#include "panel/TreskEvaluationScopes.h"
#include "panel/TreskPanelProcessor.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel/TreskPanelWindows.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"

// While the initialisers run, undoManager and luaManager do not exist yet, so the objects built
// from *this must not use either in their constructors. restoringFlag keeps its default of true,
// so the panel counts as restoring until setRestoreState (false).
TreskPanel::TreskPanel (TreskManager& o, const juce::String& name)
    : programState (TreskIds::panelState),
      panelTree (TreskIds::panel),
      owner (o),
      windowManager (o.createPanelWindows (*this)),
      sysexProcessor (std::make_unique<TreskSysexProcessorOwned> (*this)),
      deviceInputThread (std::make_unique<TreskPanelMIDIInputThread> (*this, inputDevice)),
      controllerInputThread (std::make_unique<TreskPanelMIDIInputThread> (*this, controllerDevice)),
      panelProcessor (std::make_unique<TreskPanelProcessor> (*this)),
      snapshot (std::make_unique<TreskPanelMIDISnapshot> (*this)),
      resourceManager (std::make_unique<TreskPanelResourceManager> (*this)),
      panelScope (std::make_unique<TreskPanelEvaluationScope> (*this)),
      globalScope (std::make_unique<TreskGlobalEvaluationScope> (*this))
{
    // The first weak reference creates the shared master pointer, so it is there before the input
    // threads start.
    selfReference = this;
    undoManager = std::make_unique<TreskPanelUndoManager> (*this);
    luaManager = std::make_unique<TreskLuaManager> (*this, owner);

    auto& settings = owner.getManagerTree();
    // A setting that is missing counts as false: Lua is then enabled and call tracing off.
    if (! (bool) settings.getProperty (TreskIds::treskLuaDisabled, false))
        luaManager->getMethodManager().setTraceCalls ((bool) settings.getProperty (TreskIds::treskLuaDebug, false));

    undoManager->addChangeListener (this);
    undoManager->beginNewTransaction ("Panel::ctor");

    panelTree.setProperty (TreskIds::name, name, undoManager.get());

    // The subtrees go in without the undo manager, so undoing can never take them out of the
    // panel.
    panelTree.appendChild (luaManager->getLuaManagerTree(), nullptr);
    if (windowManager != nullptr)
        panelTree.appendChild (windowManager->getManagerTree(), nullptr);
    panelTree.appendChild (resourceManager->getResourcesTree(), nullptr);

    owner.getMidiDeviceManager().addRefreshListener (this);
    // Tells the destructor to unregister; the fallback panel never registers and leaves it false.
    listensToDevices = true;

    // The listener comes before setDefaults, so property changes made there reach
    // valueTreePropertyChanged; the name and subtrees set above do not.
    panelTree.addListener (this);
    setDefaults (name);
    owner.addChangeListener (this);

    // Started last, when the members and defaults the threads may reach are in place.
    deviceInputThread->startThread (juce::Thread::Priority::normal);
    controllerInputThread->startThread (juce::Thread::Priority::normal);
}

// programState stays an invalid tree here, and the flag is cleared because no load follows that
// would end the restoring state. The thread objects are made but not started.
TreskPanel::TreskPanel (TreskManager& o)
    : panelTree (TreskIds::panel),
      restoringFlag (false),
      owner (o),
      windowManager (o.createPanelWindows (*this)),
      sysexProcessor (std::make_unique<TreskSysexProcessorOwned> (*this)),
      deviceInputThread (std::make_unique<TreskPanelMIDIInputThread> (*this, inputDevice)),
      controllerInputThread (std::make_unique<TreskPanelMIDIInputThread> (*this, controllerDevice)),
      panelProcessor (std::make_unique<TreskPanelProcessor> (*this)),
      snapshot (std::make_unique<TreskPanelMIDISnapshot> (*this)),
      resourceManager (std::make_unique<TreskPanelResourceManager> (*this)),
      panelScope (std::make_unique<TreskPanelEvaluationScope> (*this)),
      globalScope (std::make_unique<TreskGlobalEvaluationScope> (*this))
{
    selfReference = this;
}

TreskPanel::~TreskPanel()
{
    // An editor made on demand that no window took is the panel's own: it
    // refers to the panel, so it goes first, and nothing it has queued (a
    // selection change for its sidebar) is delivered after the panel.
    if (auto* ownEditor = editor.get(); ownEditor != nullptr && ownEditor->getParentComponent() == nullptr
                                        && ! ownEditor->isOnDesktop())
        delete ownEditor;

    // Tool-window contents reach the modulators and the Lua state: their
    // windows go before both. The state tree stays in the panel's tree.
    if (windowManager != nullptr)
        windowManager->deleteAllWindows();

    // Then the input threads, before anything they use; they are asked to
    // exit and joined, never killed.
    deviceInputThread->stopAndJoin();
    controllerInputThread->stopAndJoin();
    snapshot->stopSending();
    // Cancelled after the joins, because work queued from another thread is delivered through this
    // same update and could post it again.
    cancelPendingUpdate();

    if (listensToDevices)
        owner.getMidiDeviceManager().removeRefreshListener (this);

    // The port stays open for whoever opens it next.
    if (auto* device = midiOutputDevice.exchange (nullptr))
        device->removeUser();

    deleteAllModulators();

    // From here on weak references to the panel, selfReference included, give null, although its
    // members still exist.
    masterReference.clear();
    midiSettingsPanelGone();
    // Removed before the tree leaves the manager's tree below, so the panel hears nothing of that.
    panelTree.removeListener (this);

    // What the state's finalizers run as it closes finds the panel gone.
    releaseScriptHandles();
    luaManager.reset();
    owner.removeChangeListener (this);

    auto managerTree = owner.getManagerTree();
    // A panel that was never added to the manager's tree has index -1 and is skipped.
    if (managerTree.indexOf (panelTree) >= 0)
        managerTree.removeChild (panelTree, nullptr);

    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);
}

//==============================================================================
void TreskPanel::notify (const juce::String& text, int level)
{
    // The script method hears the text in addition to the editor, not in place of it.
    if (auto* method = luaPanelMessageHandlerCbk.get())
        if (method->isValid() && luaManager != nullptr)
            luaManager->getMethodManager().call (method, text);

    if (auto* ed = getEditor (true))
    {
        ed->notify (text, level);
        return;
    }

    TreskLog::log (text, TreskLog::Info);
}

TreskPanelEditor* TreskPanel::getEditor (bool create)
{
    // The reference turns null when the editor is deleted elsewhere, so a later call with create
    // set makes a new one.
    if (editor == nullptr && create)
    {
        auto* newEditor = new TreskPanelEditor (*this, owner, getPanelWindowTitle());
        // Set before the tree is appended: a listener that reacts to the new child and asks for
        // the editor gets this one instead of making a second.
        editor = newEditor;
        panelTree.appendChild (newEditor->getObjectTree(), nullptr);
    }

    return editor.get();
}

int TreskPanel::getVersionNumber (const juce::Identifier& property) const
{
    // Below the int range's end, so that the next version still fits.
    const int fallback = property == TreskIds::panelVersionMajor ? 1 : 0;
    return TreskNumbers::toInt (getProperty (property), fallback, std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max() - 1);
}

juce::String TreskPanel::getVersionString (bool includeVersionName, bool includeTime, const juce::String& separator)
{
    // An empty separator means the manager's setting. With ".", major 1, minor 4 and the name
    // "beta" the text is "1.4.beta"; the time follows behind the same separator.
    const auto sep = separator.isNotEmpty() ? separator
                                            : owner.getManagerTree().getProperty (TreskIds::treskVersionSeparator).toString();

    juce::String text;
    text << getVersionNumber (TreskIds::panelVersionMajor) << sep << getVersionNumber (TreskIds::panelVersionMinor);

    const auto versionName = getProperty (TreskIds::panelVersionName).toString();
    if (includeVersionName && versionName.isNotEmpty())
        text << sep << versionName;

    if (includeTime)
        text << sep << juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M");

    return text;
}

//==============================================================================
bool TreskPanel::getRestoreState() const
{
    const juce::ScopedReadLock sl (panelLock);
    return restoringFlag;
}

void TreskPanel::setRestoreState (bool restoring)
{
    const juce::ScopedWriteLock sl (panelLock);

    // The history goes both when restoring begins and when it ends, so the user cannot undo into a
    // half-loaded panel.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    restoringFlag = restoring;
}

bool TreskPanel::getBootstrapState() const
{
    const juce::ScopedReadLock sl (panelLock);
    return bootstrapFlag;
}

bool TreskPanel::getProgramState() const
{
    const juce::ScopedReadLock sl (panelLock);
    return programStateFlag;
}

void TreskPanel::setProgramState (bool programState)
{
    const juce::ScopedWriteLock sl (panelLock);
    programStateFlag = programState;
}

//==============================================================================
int TreskPanel::getChangeCounter()
{
    // Transactions are counted only on demand, so code that reads changeCounter directly may see
    // an old number.
    if (undoManager != nullptr)
        undoManager->countNewTransactions();

    return changeCounter;
}

bool TreskPanel::hasUnsavedChanges()
{
    // The saved count starts at -1 and the counter at 0, so a new panel counts as changed until
    // setSavedChangeCount is called.
    return getChangeCounter() != savedChangeCount;
}

//==============================================================================
void TreskPanel::setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable)
{
    panelTree.setProperty (name, value, isUndoable ? undoManager.get() : nullptr);
}

const juce::var& TreskPanel::getProperty (const juce::Identifier& name) const
{
    // The reference points at the tree's own value: copy it if the property may be written while
    // it is in use.
    return panelTree.getProperty (name);
}

TreskSysexProcessor* TreskPanel::getSysexProcessor()
{
    return sysexProcessor.get();
}

void TreskPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The panel listens to its undo manager too, but those messages need no refresh of the editor
    // here.
    if (source == undoManager.get())
        return;

    // Reads the reference directly, since getEditor (true) would make an editor just to refresh
    // it.
    if (auto* ed = editor.get())
    {
        ed->getPanelProperties().refreshAll();
        ed->getSelection().sendChangeMessage();
    }
}
