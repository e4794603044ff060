#pragma once

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>

#include "lua/TreskLuaHost.h"
#include "manager/TreskVstIndexMap.h"
#include "midi_devices/TreskMIDIProgram.h"

class TreskPanel;
class TreskModulator;
class TreskMidiPortBackend;
class TreskMIDIDeviceManager;
class TreskManagerDocuments;
class TreskManagerEditor;
class TreskManagerShell;
class TreskManagerWindows;
class TreskFontManager;
class TreskPanelEditor;
class TreskPanelProcessorHost;
class TreskPanelWindows;
class TreskLog;
class TreskNative;
class TreskSettingsStore;
class TreskIdDescriptions;

/** The owner of all open panels and of the global settings tree (type
    `manager`): the panel list and the document panel that shows them, the
    settings store, state save and restore, opening panel files, the start-up
    defaults and the start of an exported instance. What it needs of the
    program around it (document area, tool windows, main editor, processor)
    it reaches through interfaces of its own, handed in by whoever builds it.
    Message thread only. */
class TreskManager : public juce::ValueTree::Listener,
                     public juce::ChangeBroadcaster,
                     public juce::AsyncUpdater,
                     public juce::ChangeListener,
                     public juce::MultiTimer,
                     public juce::ApplicationCommandManagerListener,
                     public juce::ActionBroadcaster,
                     public TreskLuaHost,
                     public TreskMIDIProgram
{
public:
    enum InstanceMode
    {
        InstanceSingle = 0,
        InstanceMulti = 1,
        InstanceSingleRestriced = 2,
        InstanceSingleEngine = 3,
        InstanceMultiEngine = 4,
        InstanceSingleRestrictedEngine = 5
    };

    enum { autoSaveTimerId = 10 };

    /** With the program's MIDI ports (TreskMidiPortBackend::createDefault)
        and the parts of the shell (none: the model alone). */
    explicit TreskManager (std::unique_ptr<TreskManagerShell> shell);

    /** With the ports of that backend. */
    TreskManager (std::unique_ptr<TreskMidiPortBackend> midiBackend, std::unique_ptr<TreskManagerShell> shell);

    /** The program's MIDI ports, the processor and the log. */
    TreskManager (TreskPanelProcessorHost* processor, TreskLog* log, std::unique_ptr<TreskManagerShell> shell);

    ~TreskManager() override;

    /** An object that follows the manager: one notification with a code
        (3: the panels' resources or lists changed, re-read them). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void managerChanged (int code) = 0;
    };

    enum { listsChanged = 3 };

    /** Adds the listener unless it is there already. */
    void addManagerListener (Listener* listener);
    void removeManagerListener (Listener* listener);

    /** Tells every listener the code; a listener may leave while told. */
    void notifyManagerListeners (int code);

    juce::ValueTree& getManagerTree() override { return managerTree; }

    //==========================================================================
    // Instance

    int getInstanceMode() const noexcept { return instanceMode; }
    void setInstanceMode (int mode) noexcept { instanceMode = mode; }

    /** Modes 0 and 2. */
    bool isSingleInstance() const noexcept { return isSingleMode (instanceMode); }
    static bool isSingleMode (int mode) noexcept { return mode == InstanceSingle || mode == InstanceSingleRestriced; }

    /** "TreskX", or in the single modes the instance panel's name. */
    juce::String getInstanceName() const;

    /** The decoded panel of an exported instance; invalid when there is none. */
    const juce::ValueTree& getInstanceTree() const { return instanceTree; }
    void setInstanceTree (const juce::ValueTree& tree) { instanceTree = tree; }

    /** The decoded resource list of an exported instance at its first
        start; invalid when there is none. */
    const juce::ValueTree& getInstanceResourceList() const { return instanceResourceList; }
    void setInstanceResourceList (const juce::ValueTree& list) { instanceResourceList = list; }

    //==========================================================================
    // Start-up (the processor calls these in its constructor)

    /** The normal start: a new settings store and the default settings. */
    void setDefaults();

    /** The settings of an exported instance, from the instance tree. */
    void setEmbeddedDefaults();

    /** Starts as an exported instance: empty on success, else the reason
        (then the caller runs setDefaults). */
    juce::String InitEmbeddedInstance();
    juce::Result ImportInstanceResources (TreskNative& native);
    juce::Result AddInstancePanel();

    /** After the defaults: the manager follows its own tree, which gets the
        device manager's and the window manager's trees as children. */
    void attachToTree();

    /** Applies treskAutoSave, treskAutoSaveInterval, treskLogOptions and (only
        when on) treskLogToFile. Posted by the start-up defaults, so it runs
        once the start-up and the first state restore are done. */
    void applyStartupSettings();

    /** Makes the native layer of the exported-instance start-up; the
        program's own by default. */
    std::function<std::unique_ptr<TreskNative> (TreskManager&)> nativeFactory;

    TreskNative* getNative() const noexcept { return native.get(); }

    /** The settings store; null before the first defaults. */
    TreskSettingsStore* getSettingsStore() const noexcept { return settingsStore.get(); }

    /** The user settings file of the settings store; null without a store. */
    juce::PropertiesFile* getGlobalSettings();

    /** The processor's overrides: every property is copied onto the manager
        tree at each state restore. */
    void setOverrides (const juce::ValueTree& overrides) { overridesTree = overrides; }
    const juce::ValueTree& getOverrides() const { return overridesTree; }

    //==========================================================================
    // Panels

    /** Creates a panel from a saved tree, shows it and returns it. */
    TreskPanel* addPanel (const juce::ValueTree& savedPanel);

    /** Closes the panel of that editor (no question asked here). */
    void removePanel (TreskPanelEditor* editor);

    /** Orders the panels by panelIndex and numbers them 0, 1, 2 ... */
    void renumberPanels();

    juce::String getUniquePanelName (const juce::String& name) const;

    int getNumPanels() const noexcept { return panels.size(); }
    TreskPanel* getPanel (int index) const noexcept { return panels[index]; }
    TreskPanel* getPanelForEditor (TreskPanelEditor* editor) const;

    /** The panel of the document panel's active document (or of the editor
        set with setActivePanelEditor while that lives); null when none. */
    TreskPanel* getActivePanel() const;

    /** For panel editors shown outside the document panel: names the editor
        whose panel is active; null gives the decision back to the document
        panel. */
    void setActivePanelEditor (TreskPanelEditor* editor);

    /** The area that shows the panels' editors; null without a shell. */
    TreskManagerDocuments* getDocuments() const noexcept { return documents.get(); }

    /** True unless an open panel's script editor refuses to close. */
    bool canCloseWindow();

    //==========================================================================
    // Editor

    /** Called by the editor's constructor. */
    void setEditor (TreskManagerEditor* editor);
    TreskManagerEditor* getEditor() const { return editor.get(); }

    /** Has the main editor take the active panel's look and menu bar again;
        nothing without an editor. */
    void updateEditorLookAndFeel();

    /** Hands a command to the main editor; nothing without one. */
    void performEditorCommand (int commandId, juce::Component* originatingComponent);

    /** Sizes the editor from the active panel's canvas in the single modes
        while treskEditorBounds is empty. */
    void restoreEditorSize();

    //==========================================================================
    // State

    /** The manager state, or nothing (see the instance modes). */
    std::unique_ptr<juce::XmlElement> saveState();
    void restoreState (const juce::ValueTree& savedState);
    bool isRestoring() const noexcept { return restoring; }

    /** Standalone: broadcasts "save"; inside a plug-in host nothing. */
    void saveStateToDisk();

    //==========================================================================
    // Files

    /** The "Open panel" dialog. A file that opens enters the recent list. */
    void openPanel();

    /** The panel opened from the file, or null when it does not open. */
    TreskPanel* openPanelFromFile (const juce::File& file);

    /** Puts the path first in the recent list; the Open dialog then starts
        in its folder. */
    void addRecentFile (const juce::String& path);

    /** A file a panel was saved to enters the recent list, unless it is
        already first there. */
    void addSavedFile (const juce::File& file);

    //==========================================================================
    juce::AudioFormatManager& getAudioFormatManager() { return audioFormatManager; }
    juce::AudioThumbnailCache& getAudioThumbnailCache() override { return audioThumbnailCache; }
    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }

    /** The property descriptions, which make the property rows. */
    TreskIdDescriptions& getIdDescriptions() { return *idDescriptions; }
    const juce::ValueTree& getMidiVendors() const override;

    /** The bare panel kept as a fallback object. */
    TreskPanel& getFallbackPanel() { return *fallbackPanel; }

    /** The font sets and font text shared by every font chooser. */
    TreskFontManager& getFontManager() override { return *fontManager; }

    /** The system's MIDI devices; scripts see them as `devices`. */
    TreskMIDIDeviceManager& getMidiDeviceManager() override { return *midiDeviceManager; }

    /** The script classes of every panel's engine, in the order scripts rely on. */
    const std::vector<ClassRegistration>& getScriptClassRegistrations() const override;
    std::unique_ptr<TreskNative> createNativeObject() override;

    /** The modulators of every open panel. */
    void addModulator (TreskModulator* modulator);
    void removeModulator (TreskModulator* modulator);
    bool containsModulator (TreskModulator* modulator) const { return modulatorSet.count (modulator) > 0; }
    const juce::Array<TreskModulator*>& getModulators() const { return modulators; }

    /** The static modulator that lookups finding nothing return. */
    TreskModulator& getPlaceholderModulator() { return *placeholderModulator; }

    /** Which modulator a plug-in host reaches under which index. */
    TreskVstIndexMap& getVstIndexMap() { return vstIndexMap; }

    /** The processor that hosts the manager, the host that panels exchange
        MIDI with; null when there is none. */
    TreskPanelProcessorHost* getProcessorHost() const noexcept { return processor.load(); }
    void setProcessor (TreskPanelProcessorHost* newProcessor) noexcept { processor.store (newProcessor); }

    /** The log given at construction, else the one log. */
    TreskLog* getLog() const override;

    /** The global tool windows; null without a shell. */
    TreskManagerWindows* getWindows() const noexcept { return windows.get(); }
    void setWindows (std::unique_ptr<TreskManagerWindows> newWindows);

    /** The tool windows for a panel being built; null without a shell. */
    std::unique_ptr<TreskPanelWindows> createPanelWindows (TreskPanel& panel);

    /** Shows the MIDI monitor's window, or brings it to the front. */
    void showMidiMonitor();

    //==========================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void handleAsyncUpdate() override {}
    void timerCallback (int timerId) override;
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    void applicationCommandListChanged() override {}

private:
    void construct();
    void createSettingsStore();
    void writeDefault (const juce::Identifier& property, const juce::var& value);
    void applyAutoSave();
    void applyNativeAlerts();
    void closeAllPanels();
    void deletePanel (TreskPanel* panel);
    TreskPanel* showPanel (std::unique_ptr<TreskPanel> panel);
    void postStartupSettings();
    static juce::ValueTree decodeBlock (const juce::MemoryBlock& block);

    juce::ValueTree managerTree;
    juce::ValueTree instanceTree;
    juce::ValueTree instanceResourceList;
    juce::ValueTree overridesTree;
    std::atomic<TreskPanelProcessorHost*> processor { nullptr };
    TreskLog* log = nullptr;
    bool restoring = false;
    bool startupSettingsPosted = false;
    std::atomic<int> instanceMode { InstanceMulti };   // read by the processor's host calls on any thread
    juce::ApplicationCommandManager commandManager;
    juce::OwnedArray<TreskPanel> panels;
    juce::Array<TreskModulator*> modulators;
    std::unordered_set<TreskModulator*> modulatorSet;
    TreskVstIndexMap vstIndexMap;
    std::unique_ptr<TreskManagerShell> shell;
    std::unique_ptr<TreskManagerWindows> windows;
    juce::AudioFormatManager audioFormatManager;
    juce::AudioThumbnailCache audioThumbnailCache { 256 };
    std::unique_ptr<TreskIdDescriptions> idDescriptions;
    std::unique_ptr<TreskMidiPortBackend> midiBackend;
    std::unique_ptr<TreskMIDIDeviceManager> midiDeviceManager;
    std::unique_ptr<TreskManagerDocuments> documents;
    std::unique_ptr<TreskPanel> fallbackPanel;
    std::unique_ptr<TreskModulator> placeholderModulator;
    std::unique_ptr<TreskFontManager> fontManager;
    std::unique_ptr<TreskNative> native;
    std::unique_ptr<TreskSettingsStore> settingsStore;
    juce::WeakReference<TreskPanelEditor> activeEditor;
    juce::WeakReference<TreskManagerEditor> editor;
    juce::ListenerList<Listener> managerListeners;
    juce::WeakReference<TreskManager>::Master masterReference;
    friend class juce::WeakReference<TreskManager>;

    JUCE_DECLARE_NON_COPYABLE (TreskManager)
};
