#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <deque>
#include <atomic>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

#include "foundation/TreskFontManager.h"
#include "lua/TreskLuaObject.h"
#include "lua_api/TreskScriptTarget.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMIDISettingsPanel.h"
#include "modulators/TreskMidiMessageOwner.h"
#include "panel/TreskPanelFileType.h"

class TreskManager;
class TreskLuaManager;
class TreskLuaDebuggerLink;
class TreskLuaMethod;
class TreskLuaMethodEditor;
class TreskModulator;
class TreskModulatorProcessor;
class TreskComponent;
class TreskPanelEditor;
class TreskPanelCanvas;
class TreskPanelUndoManager;
class TreskPanelWindows;
class TreskPanelResourceManager;
class TreskPanelProcessor;
class TreskPanelMIDISnapshot;
class TreskPanelMIDIInputThread;
class TreskPanelMidiProcessor;
class TreskMidiMessage;
class TreskSysexProcessorOwned;
class TreskMIDIDevice;
class TreskPanelEvaluationScope;
class TreskGlobalEvaluationScope;
struct lua_State;

namespace juce { class MidiMessage; }

/** One open panel: its property tree and everything that lives and dies
    with it. The class is split over several files by concern. */
class TreskPanel : public juce::ValueTree::Listener,
                   public juce::ChangeListener,
                   public TreskLuaObject,
                   public juce::AsyncUpdater,
                   public TreskMidiMessageOwner,
                   public TreskMIDIDeviceManager::RefreshListener,
                   public juce::LookAndFeel_V4,
                   public TreskScriptTarget,
                   public TreskFontManager::ResourceSource,
                   public TreskMIDISettingsPanel
{
public:
    /** A panel the manager opens; every property gets its default. */
    TreskPanel (TreskManager& owner, const juce::String& name);

    /** The manager's bare fallback panel: no properties, no undo, no Lua,
        no threads. */
    explicit TreskPanel (TreskManager& owner);

    ~TreskPanel() override;

    TreskManager& getOwner() { return owner; }

    // What the MIDI settings take from the panel.
    TreskPanelUndoManager* getSettingsUndoManager() const noexcept override { return undoManager.get(); }
    TreskMIDIProgram& getMidiProgram() override;
    juce::Component* getDialogParent (bool create) override;

    /** What objects that listen to a panel hear, on the message thread, the
        last registered first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modulatorChanged (TreskModulator*) {}
        virtual void modulatorAdded (TreskModulator*) {}
        virtual void modulatorRemoved (TreskModulator*) {}
        virtual void midiReceived (const juce::MidiMessage&, int) {}
    };

    void addPanelListener (Listener* listener);
    void removePanelListener (Listener* listener);

    //==========================================================================
    /** A new modulator for a widget of that type, named, registered and told
        to the listeners. */
    TreskModulator* createNewModulator (const juce::Identifier& uiType);

    /** A name no modulator has, made from the proposal; the proposal itself
        while the panel restores. */
    juce::String getUniqueModulatorName (const juce::String& proposedName);

    /** Unregisters, tells the listeners and deletes the modulator. */
    void removeModulator (TreskModulator* modulator);

    /** The first modulator in list order with the name, or null. Off the
        message thread, hold getModulatorListLock() for the lookup and for as
        long as the modulator is used. */
    TreskModulator* getModulatorByName (const juce::String& name);

    /** Never null: the manager's placeholder for an index outside the list. */
    TreskModulator* getModulatorByIndex (int index);

    /** The modulator at the index, or null past the end; holds the list lock
        for the look-up only, so a walk by index never holds it while it works
        on a modulator. */
    TreskModulator* getModulatorIfPresent (int index) const;
    int getNumModulators() const;
    juce::CriticalSection& getModulatorListLock() const noexcept { return modulatorListLock; }

    juce::Array<TreskModulator*> findModulatorsWithProperty (const juce::Identifier& property, const juce::var& value);

    /** While it lives, findModulatorsWithProperty answers text values of
        the given properties from one pass over the modulators made here
        (a load asks once for every container). The trees must not change
        those properties meanwhile. */
    class ScopedPropertyIndex
    {
    public:
        ScopedPropertyIndex (TreskPanel& panel, std::initializer_list<juce::Identifier> properties);
        ~ScopedPropertyIndex();

    private:
        TreskPanel& panel;
        JUCE_DECLARE_NON_COPYABLE (ScopedPropertyIndex)
    };
    juce::Array<TreskModulator*> getModulatorsOfComponentType (const juce::Identifier& uiType);
    juce::Array<TreskModulator*> getMidiMessagesOfModulators();

    /** Keeps the widgets that have a radio group, in the order they got one. */
    void updateComponentList (TreskComponent* component, int groupId);
    int getComponentListSize() const { return componentList.size(); }

    /** The radio rule: a group with a member on keeps exactly that one on. */
    bool handleRadioGroupChange (TreskComponent* button, bool newState);

    void setEditMode (bool editMode);
    void performInternalFunction (TreskComponent* button);
    bool getShowDialogs() const;

    /** Called by a modulator whenever its name changes. */
    void modulatorNameChanged (TreskModulator& modulator);

    /** Appends a `value` child with the name and value to the program-state tree. */
    void addNamedValue (const juce::String& name, const juce::var& value);

    //==========================================================================
    // Programs

    /** The versions, the time and the value of every non-static modulator. */
    juce::ValueTree getProgram();

    /** Applies a panelState tree (or the first one among the tree's
        children): each value forced and sent, custom data to the restore
        script; then the snapshot when asked for and luaPanelProgramChanged. */
    void setProgram (const juce::ValueTree& program);

    /** Copies the panelMidi properties of a saved state, undoably. */
    void upgradePanelState (const juce::ValueTree& state);

    /** A new panelCustomData tree that luaPanelSaveState filled. When the
        script cannot run now (it waits in the debugger or a modal box while
        a host's thread asks), a copy of the last data it gave, or of the
        last restored. */
    juce::ValueTree getCustomData();

    /** Replaces the panel tree's panelCustomData child with a fresh one. */
    void restoreCustomData();

    /** Bank select MSB and LSB, then the program change; nothing while restoring. */
    void sendProgramChange();

    void triggerSnapshot();

    /** Shows the new value on the widget, runs luaPanelModulatorValueChanged
        and tells the listeners. */
    void modulatorValueChanged (TreskModulator& modulator);

    /** Registers "TreskPanel" (base "TreskLuaObject"). */
    static void wrapForLua (lua_State* L);

    //==========================================================================
    /** Shows a notice on the panel's editor (creating the editor when the
        panel has none), or logs it when no editor can be had. */
    void notify (const juce::String& text, int level);

    /** The panel's editor; with create set, one is made when missing. The
        panel area owns an editor it shows; one that no window took (made on
        demand, as a widget asking whether it is edited makes one) is the
        panel's, deleted before the rest of the panel. */
    TreskPanelEditor* getEditor (bool create);

    /** The canvas of the panel's editor, the editor being made when the
        panel has none; null when its viewport holds no canvas. */
    TreskPanelCanvas* getCanvas();

    /** The canvas of the panel's editor; null while the panel has none. */
    TreskPanelCanvas* getExistingCanvas();

    /** Makes the script editor's window visible, creating it when missing,
        and returns the script editor; null when the window has none. */
    TreskLuaMethodEditor* showLuaMethodEditor();

    /** Remembers the visibility of every canvas layer, in layer order, in
        place of what was remembered before. */
    void refreshLayerVisibility();

    /** Gives the remembered visibilities back to the layers that are still
        there, each its own wherever it has moved since, without undo, and
        forgets them. */
    void restoreLayerVisibility();

    const juce::Array<juce::var>& getLayerVisibility() const noexcept { return layerVisibility; }

    juce::String getVersionString (bool includeVersionName, bool includeTime, const juce::String& separator = {});

    /** panelVersionMajor or panelVersionMinor as a number (1 and 0 when the
        property holds none that fits). */
    int getVersionNumber (const juce::Identifier& property) const;

    //==========================================================================
    bool getRestoreState() const;
    bool isRestoring() const { return getRestoreState(); }
    void setRestoreState (bool restoring);
    bool getBootstrapState() const;
    void setBootstrapState (bool bootstrap) { bootstrapFlag = bootstrap; }
    bool getProgramState() const;
    void setProgramState (bool programState);
    bool getEditMode() const noexcept { return editMode; }

    //==========================================================================
    /** The change counter, brought up to date with the undo history. */
    int getChangeCounter();
    int getSavedChangeCount() const noexcept { return savedChangeCount; }
    void setSavedChangeCount (int count) noexcept { savedChangeCount = count; }

    /** True when the change counter differs from the saved change count. */
    bool hasUnsavedChanges();

    /** The name, with "*" when the panel has unsaved changes. */
    juce::String getPanelWindowTitle();

    /** Renames the panel's window (its editor) when its title changed. */
    void updatePanelWindowTitle();

    //==========================================================================
    /** The folder beside the panel file named like it without extension; its
        "resources" subfolder holds source files of resources. None while the
        panel has no file. */
    juce::File getPanelDirectory() const;

    /** Marks the panel changed after a resource came or went, unless it is
        restoring. */
    void resourcesChanged();

    /** The file of a method's code: an absolute `luaMethodSourcePath` as it
        is, a relative one inside the panel's "lua" folder (none when it
        leads out). */
    juce::File getLuaMethodSourceFile (const juce::ValueTree& methodTree) const;

    /** Marks the panel changed after methods or groups came, unless it is
        restoring. */
    void luaManagerChanged();

    /** The script debugger for the panel's Lua engine, made while the engine
        is built. */
    std::unique_ptr<TreskLuaDebuggerLink> createLuaDebugger (TreskLuaManager& engine);

    //==========================================================================
    // Panel files

    /** A panel file read by its extension; its panelFilePath names the file.
        Invalid when the file cannot be read or is no panel. */
    static juce::ValueTree openPanel (const juce::File& file);
    static juce::ValueTree openXmlPanel (const juce::File& file);
    static juce::ValueTree openBinPanel (const juce::File& file);

    /** The panel's XML text; compressed, one zlib stream of it with its zero. */
    static juce::String writePanelXml (juce::OutputStream& output, TreskPanel* panel, bool compressed);

    /** Write one file; the error text, empty on success. */
    static juce::String savePanelXml (const juce::File& file, TreskPanel* panel, bool compressed);
    static juce::String savePanelBin (const juce::File& file, TreskPanel* panel, bool compressed);

    /** The save dialog for one form; no file when cancelled. A name typed
        with one of the four panel endings keeps it and so chooses its own
        form; any other name gets the form's ending added, and a file of that
        name already there is asked about first. */
    static juce::File askForPanelFile (TreskPanel* panel, const juce::String& initialFolder, bool xml, bool compressed);

    /** Writes the file in the form its ending names; the error text, empty
        on success. */
    static juce::String savePanelByExtension (const juce::File& file, TreskPanel* panel);

    /** The extension of a form, without the dot ("panel" ... "bpanelz"). */
    static juce::String getPanelFileExtension (bool xml, bool compressed);

    /** The "lua" folder of the panel folder. */
    juce::File getLuaDirectory() const;

    /** Tells the script and brings every pending value into the tree. */
    void prepareForSave (TreskPanelFileType kind, const juce::File& target);

    //==========================================================================
    // Export

    /** Packs the panel for use outside the editor: its export copy, the
        resource list with the data, an optional licence and a snapshot. With
        both blocks given they are filled (each one zlib stream of a binary
        tree) and no file is written; with neither, the target (asked for
        when empty, starting in initialFolder) is written as one compressed
        binary file. The error text, empty on success. */
    static juce::String exportPanel (TreskPanel* panel, const juce::String& initialFolder, const juce::String& targetPath,
                                     juce::MemoryBlock* panelBlock, juce::MemoryBlock* resourceBlock, bool restricted);

    /** A copy of the panel tree cleaned for distribution: no device choices,
        dirty flag, pass code or custom data, the menu bar as the export asks,
        and script methods held in files put back inline. */
    juce::ValueTree getPanelTreeForExport();

    /** The 400 by 400 snapshot of the canvas the export carries: the canvas
        centred, scaled down to fit and never enlarged; transparent without
        a canvas. */
    juce::Image createExportSnapshot();

    //==========================================================================
    // Loading

    /** Loads a saved panel tree into this freshly made panel: the error
        text, empty on success. */
    juce::String restoreState (const juce::ValueTree& savedState);

    /** Applies initial values (and, when asked, the stored program), then
        the program change and snapshot on load; nothing while restoring. */
    void initAfterLoad (bool applyStoredProgram);

    //==========================================================================
    // Saving

    juce::String savePanel();
    juce::File savePanelAs (int commandId);
    void savePanelVersioned();

    /** Writes a copy of the program that carries the panel through the
        manager's native layer, and tells the user how that went. */
    void exportInstance (bool restricted);
    bool canClose (bool askToSave);

    void setDirty (bool dirty);
    bool isDirty() const;

    /** panelIsDirty, or changes since the last save. */
    bool hasChangesToSave();

    //==========================================================================
    // Script methods as files

    juce::String convertLuaMethodsToFiles (const juce::String& folderPath);
    juce::String saveLuaCode (const juce::File& folder);
    juce::String saveLuaMethodGroup (const juce::File& folder, juce::ValueTree group);
    juce::String saveLuaMethod (const juce::File& folder, juce::ValueTree method);
    juce::String saveLuaMethodChildren (const juce::File& folder, juce::ValueTree parent);
    juce::File getLuaMethodGroupDirectory (const juce::ValueTree& tree) const;

    /** Puts the code of file-held methods back into a copy of a panel tree. */
    void loadLuaMethodsFromFiles (const juce::File& folder, juce::ValueTree panelTreeCopy);

    //==========================================================================
    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return panelTree; }

    /** Posts a script's write from another thread to the message thread. */
    bool postWrite (std::function<void (TreskLuaObject&)> write) override;

    TreskPanelUndoManager* getUndoManager() const noexcept { return undoManager.get(); }
    TreskLuaManager* getLuaManager() const noexcept { return luaManager.get(); }

    /** Counts the modulators with a reverse script method, so that the MIDI
        input threads know to take the script-method lock before their own.
        A method is counted before it is attached, and counting it waits for
        a pass that began without that lock: call it holding no processor or
        input thread lock. It is uncounted after it is detached. */
    void reverseMethodAttached (bool attached);
    bool hasReverseMethods() const noexcept { return reverseMethods.load() > 0; }
    TreskPanelResourceManager& getResourceManager() { return *resourceManager; }
    /** The fonts of the Font resources, for the font manager's imported set. */
    juce::Array<juce::Font> getFontResources() override;
    /** The panel's tool windows, made by the manager's shell; null without one. */
    TreskPanelWindows* getPanelWindows() const noexcept { return windowManager.get(); }
    TreskPanelProcessor& getPanelProcessor() { return *panelProcessor; }
    TreskPanelMIDISnapshot& getMidiSnapshot() { return *snapshot; }
    TreskPanelMIDIInputThread& getInputThread (bool controller) { return controller ? *controllerInputThread : *deviceInputThread; }
    juce::ValueTree& getProgramStateTree() { return programState; }

    /** The script methods the panel's properties name ("-- None" for none). */
    juce::WeakReference<TreskLuaMethod> luaPanelMessageHandlerCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelGlobalChangedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelModulatorValueChangedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelMidiReceivedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelMidiMultiReceivedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelMidiChannelChangedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelLoadedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelBeforeLoadCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelSavedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelProgramChangedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelResourcesLoadedCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelSaveStateCbk;
    juce::WeakReference<TreskLuaMethod> luaPanelRestoreStateCbk;

    //==========================================================================
    /** A script's write goes into the undo history; a write of a modulator
        bound to a variable or of an expression does not, and leaves the panel
        unchanged. */
    enum GlobalWriteSource { fromScript = 0, fromValueTraffic, fromExpression };

    /** Sets one variable at once; the text form (below index 64) and
        luaPanelGlobalChanged follow on the message thread (always later for
        an expression, which runs under its modulator's processor lock). */
    void setGlobalVariable (int index, int value, GlobalWriteSource source = fromScript);
    int getGlobalVariable (int index);

    /** The variables of a text: ":"-separated, quotes keep a ":" inside a
        piece, each piece read like atol. */
    static juce::Array<int> parseGlobalVariables (const juce::String& text);
    static juce::String globalVariablesToText (const juce::Array<int>& values);

    //==========================================================================
    // The MIDI send path. The three forms run on any thread and take no
    // panel lock; nothing leaves while panelMidiPauseOut is set, and nothing
    // goes to the host while panelMidiPauseIn is set. The time is an extra
    // delay in ms on top of panelMidiGlobalDelay.

    /** Every part to the output device as one buffer (positions 1, 2, 3 ...),
        and with option 8 to the host, stamped 1.0, 2.0, 3.0 ... The message's
        own buffer and part time stamps are used for this. */
    void sendMidi (TreskMidiMessage& message, double time = -1.0);
    void sendMidi (const juce::MidiMessage& message, double time);
    void sendMidi (const juce::MidiBuffer& buffer, double time);

    /** The routing option bits; 8192 is mapped but never set by a property. */
    enum MidiOption
    {
        midiInputFromHost = 2,
        midiInputFromHostCompare = 4,
        midiOutputToHost = 8,
        midiThruH2H = 16,
        midiThruH2HChannelize = 32,
        midiThruH2D = 64,
        midiThruH2DChannelize = 128,
        midiThruD2D = 256,
        midiThruD2DChannelize = 512,
        midiThruD2H = 1024,
        midiThruD2HChannelize = 2048,
        midiRealtimeIgnore = 4096,
        midiControllerToLua = 8192
    };

    /** The property of an option bit; the identifier "null" for any other value. */
    static juce::Identifier getMidiOptionPropertyId (int optionBit);
    bool isMidiOptionSet (int optionBit) const noexcept;
    int getMidiOptions() const noexcept { return midiOptions.load(); }

    /** Sets or clears the bit and tells the MIDI processors. */
    void setMidiOption (int optionBit, bool set);

    /** Kind 0 device input, 1 device output, 2 host input, 3 host output,
        4 controller input. Stores the low 8 bits; kind 1 re-channels every
        non-static modulator's message. Then tells the MIDI processors and
        luaPanelMidiChannelChanged. Message thread. */
    void setMidiChannel (int kind, int channel);

    /** The stored channel; 0 for another kind. Any thread. */
    int getMidiChannel (int kind) const noexcept;

    /** The panel processor, the device-input thread and the controller-input
        thread: the order in which they hear of changed options and channels. */
    std::array<TreskPanelMidiProcessor*, 3> getMidiProcessors() const;

    /** Called before each MIDI processor hears of a changed option (bit) or
        channel (kind); for monitoring. Message thread. */
    std::function<void (TreskPanelMidiProcessor&, bool channel, int value)> onMidiProcessorTold;

    /** A copy of a matched multi-part message, for luaPanelMidiMultiReceived on
        the message thread. Any thread. */
    void queueMultiMidiMessage (const TreskMidiMessage& message);

    /** Received MIDI, in buffer order, for luaPanelMidiReceived and the
        listeners on the message thread. Any thread. */
    void queueReceivedMidi (const juce::MidiBuffer& buffer);

    int getNumPendingMultiMidiMessages() const;

    /** A value stored from received MIDI, published by the panel's next
        update on the message thread (before the received MIDI it came with),
        so that a pass posts one message however many values it set. Any
        thread; the processor is queued once until it is published. */
    void queueValuePublish (TreskModulatorProcessor& processor);

    /** The same for several, in this order, with one hand-off. */
    void queueValuePublishes (const std::vector<TreskModulatorProcessor*>& processors);

    /** Takes the processor out of the queue; true when it was there. */
    bool takeQueuedValuePublish (TreskModulatorProcessor& processor);

    /** Logs the matching tables of both input threads between markers. */
    void dumpMidiInputMaps();

    TreskMIDIDevice* getMidiOutputDevice() const noexcept { return midiOutputDevice.load(); }
    double getGlobalMidiDelay() const noexcept { return globalMidiDelay.load(); }

    /** Looks the panel's devices up again by name, without notices. */
    void midiDevicesRefreshed (TreskMIDIDeviceManager& manager) override;

    //==========================================================================
    /** On this system no code-signing identities exist: shows an "Error"
        alert and returns the empty text. */
    juce::String selectMacSigningIdentity();

    /** The identities listed in the output of the system's code-signing
        identity query, one at most per line. */
    static juce::StringArray parseSigningIdentities (const juce::String& output);

    //==========================================================================
    /** The scopes that "panel." and "global." symbols of expressions visit. */
    TreskPanelEvaluationScope& getPanelEvaluationScope() { return *panelScope; }
    TreskGlobalEvaluationScope& getGlobalEvaluationScope() { return *globalScope; }

    /** The value of the first modulator with that name, 0 when there is none;
        read from the modulator's published snapshot, so any thread may ask. */
    double getModulatorValueByName (const juce::String& name) const;

    /** The value of the first modulator in list order whose vstIndex (or,
        with custom set, modulatorCustomIndex) equals the index; -1 when none. */
    double getModulatorValueByIndexProperty (bool custom, int index) const;

    //==========================================================================
    /** Handed every message that reaches the message form, before the pause
        test (tests and benchmarks install one). */
    std::function<void (TreskMidiMessage&, double)> sendObserver;

    //==========================================================================
    int getOwnedMidiMessageChannel() override { return midiChannels[1].load(); }
    TreskSysexProcessor* getSysexProcessor() override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override { return globalVariables; }

    //==========================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;

private:
    friend class TreskPanelUndoManager;

    void setDefaults (const juce::String& name);
    void installGlobalVariables (const juce::String& text);
    void writeGlobalVariablesText (int index, int value, GlobalWriteSource source);
    void indexName (TreskModulator* modulator, const juce::String& name);
    void unindexName (TreskModulator* modulator);
    void dropNameHolder (const juce::String& name, juce::uint64 order, TreskModulator* modulator);
    /** Only once the input threads are joined: their matching tables still
        point at the modulators. */
    void deleteAllModulators();
    void setMidiOutputDevice (TreskMIDIDevice* device);
    void midiDeviceChanged (const juce::Identifier& property);
    void setMethodReference (const juce::Identifier& property);
    template <typename Call>
    void tellMidiProcessors (bool channel, int value, Call&& call);

    TreskLuaMethod* getValidPanelMethod (const juce::WeakReference<TreskLuaMethod>& reference) const;
    void callPanelMethod (const juce::WeakReference<TreskLuaMethod>& reference);
    static juce::File getNewPanelFile();
    void reloadImportedFonts();
    void applyStoredProgramState();
    void sendProgramChangeOnLoad();
    void triggerSnapshotOnLoad();

    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        for (int i = listeners.size() - 1; i >= 0; --i)
        {
            if (i >= listeners.size())
                i = listeners.size() - 1;

            if (i < 0)
                break;

            callback (*listeners.getUnchecked (i));
        }
    }

    // Members in construction order; the destructor takes them down in reverse.
    juce::Array<juce::var> layerVisibility;
    juce::Array<juce::Component::SafePointer<juce::Component>> layerVisibilityOwners;
    std::atomic<int> midiOptions { 0 };
    std::atomic<int> midiChannels[5] {};
    juce::ValueTree programState;
    juce::ValueTree panelTree;
    juce::ReadWriteLock panelLock;
    std::unique_ptr<TreskLuaManager> luaManager;
    std::atomic<double> globalMidiDelay { 0.0 };
    std::atomic<bool> midiPauseOut { false };
    std::atomic<bool> midiPauseIn { false };
    bool restoringFlag = true;
    bool bootstrapFlag = false;
    bool programStateFlag = false;
    bool editMode = false;
    juce::WeakReference<TreskPanelEditor> editor;
    TreskManager& owner;
    juce::Array<int, juce::CriticalSection> globalVariables;
    std::unique_ptr<TreskPanelWindows> windowManager;
    std::unique_ptr<TreskSysexProcessorOwned> sysexProcessor;
    std::unique_ptr<TreskPanelMIDIInputThread> deviceInputThread;
    std::unique_ptr<TreskPanelMIDIInputThread> controllerInputThread;
    std::unique_ptr<TreskPanelProcessor> panelProcessor;
    std::unique_ptr<TreskPanelMIDISnapshot> snapshot;
    std::atomic<TreskMIDIDevice*> midiOutputDevice { nullptr };
    std::unique_ptr<TreskPanelUndoManager> undoManager;
    std::unique_ptr<TreskPanelResourceManager> resourceManager;
    std::unique_ptr<TreskPanelEvaluationScope> panelScope;
    std::unique_ptr<TreskGlobalEvaluationScope> globalScope;
    int changeCounter = 0;
    int savedChangeCount = -1;
    juce::ValueTree lastCustomData;   // what the save-state script gave last, or what was restored

    juce::OwnedArray<TreskModulator> modulators;
    mutable juce::CriticalSection modulatorListLock;
    // Under the list lock. The holders of a name are kept by the order in
    // which they joined the list, which is list order (the list only grows
    // at its end), so the first holder is the first in the list.
    // Nearly every name has one holder: it is kept without an allocation.
    class NameHolders
    {
    public:
        using Holder = std::pair<juce::uint64, TreskModulator*>;

        bool empty() const noexcept { return count == 0; }
        const Holder& front() const noexcept { return others.empty() ? single : others.front(); }
        void add (const Holder& holder);
        void remove (juce::uint64 order, TreskModulator* modulator);

    private:
        Holder single {};              // the one holder while others is empty
        std::vector<Holder> others;    // all holders by order once there were two
        size_t count = 0;
    };
    struct NameHash { size_t operator() (const juce::String& name) const noexcept { return (size_t) name.hash(); } };
    using NameIndex = std::unordered_map<juce::String, NameHolders, NameHash>;
    NameIndex nameIndex;
    NameIndex::node_type spareNameEntry;   // an emptied entry, used again for the next name
    juce::uint64 nextListOrder = 0;
    // Under the list lock: the last unique-name search. While no name has
    // left the index since, every candidate it passed over is still taken.
    struct NameSearch { juce::String proposed; long from = 0, reached = 0; juce::uint64 removals = 0; };
    NameSearch lastNameSearch;
    juce::uint64 nameRemovals = 0;
    juce::Array<juce::WeakReference<TreskComponent>> componentList;
    // While a ScopedPropertyIndex lives: the properties it answers, and once
    // asked, the index by property name, then value text.
    std::vector<juce::Identifier> indexedProperties;
    void buildPropertyIndex();
    std::unique_ptr<std::map<juce::String, std::map<juce::String, juce::Array<TreskModulator*>>>> propertyIndex;
    juce::Array<Listener*> listeners;
    bool writingGlobalsText = false;
    std::atomic<int> reverseMethods { 0 };
    bool listensToDevices = false;

    // Received MIDI and matched multi-part messages on their way to the
    // message thread, each in arrival order.
    juce::CriticalSection receivedMidiLock;
    std::vector<juce::MidiMessage> receivedMidi;
    juce::CriticalSection pendingMultiLock;
    std::deque<std::unique_ptr<TreskMidiMessage>> pendingMulti;
    juce::CriticalSection valueQueueLock;
    std::deque<TreskModulatorProcessor*> valueQueue;   // in the order the values were stored
    juce::WeakReference<TreskPanel> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanel)
    JUCE_DECLARE_NON_COPYABLE (TreskPanel)
};
