#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

#include "lua/TreskLuaObject.h"
#include "modulators/TreskMidiMessageOwner.h"

class TreskManager;
class TreskLuaManager;
class TreskLuaMethod;
class TreskModulator;
class TreskComponent;
class TreskPanelEditor;
class TreskPanelUndoManager;
class TreskPanelWindowManager;
class TreskPanelResourceManager;
class TreskPanelProcessor;
class TreskPanelMIDISnapshot;
class TreskPanelMIDIInputThread;
class TreskSysexProcessorOwned;
class TreskMIDIDevice;
struct lua_State;

/** One open panel: its property tree and everything that lives and dies
    with it. The class is split over several files by concern. */
class TreskPanel : public juce::ValueTree::Listener,
                   public juce::ChangeListener,
                   public TreskLuaObject,
                   public juce::AsyncUpdater,
                   public TreskMidiMessageOwner,
                   public juce::LookAndFeel_V4
{
public:
    /** A panel the manager opens; every property gets its default. */
    TreskPanel (TreskManager& owner, const juce::String& name);

    /** The manager's bare fallback panel: no properties, no undo, no Lua,
        no threads. */
    explicit TreskPanel (TreskManager& owner);

    ~TreskPanel() override;

    TreskManager& getOwner() { return owner; }

    /** Registers "TreskPanel" (base "TreskLuaObject"). */
    static void wrapForLua (lua_State* L);

    //==========================================================================
    /** Shows a notice on the panel's editor (creating the editor when the
        panel has none), or logs it when no editor can be had. */
    void notify (const juce::String& text, int level);

    /** The panel's editor; with create set, one is made when missing. The
        panel never owns it. */
    TreskPanelEditor* getEditor (bool create);

    juce::String getVersionString (bool includeVersionName, bool includeTime, const juce::String& separator = {});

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

    //==========================================================================
    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return panelTree; }

    TreskPanelUndoManager* getUndoManager() const noexcept { return undoManager.get(); }
    TreskLuaManager* getLuaManager() const noexcept { return luaManager.get(); }
    TreskPanelResourceManager& getResourceManager() { return *resourceManager; }
    TreskPanelWindowManager& getPanelWindowManager() { return *windowManager; }
    TreskPanelProcessor& getPanelProcessor() { return *panelProcessor; }
    TreskPanelMIDISnapshot& getMidiSnapshot() { return *snapshot; }
    TreskPanelMIDIInputThread& getInputThread (bool controller) { return controller ? *controllerInputThread : *deviceInputThread; }
    juce::ValueTree& getProgramStateTree() { return programState; }

    /** The script method that handles notifications (luaPanelMessageHandler). */
    juce::WeakReference<TreskLuaMethod> luaPanelMessageHandlerCbk;

    //==========================================================================
    int getOwnedMidiMessageChannel() override { return midiChannels[1].load(); }
    TreskSysexProcessor* getSysexProcessor() override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override { return globalVariables; }

    //==========================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override {}

private:
    friend class TreskPanelUndoManager;

    void setDefaults (const juce::String& name);

    // Members in construction order; the destructor takes them down in reverse.
    juce::Array<juce::var> layerVisibility;
    std::atomic<int> midiOptions { 0 };
    std::atomic<int> midiChannels[5] {};
    juce::ValueTree programState;
    juce::ValueTree panelTree;
    juce::ReadWriteLock panelLock;
    std::unique_ptr<TreskLuaManager> luaManager;
    double globalMidiDelay = 0.0;
    bool restoringFlag = true;
    bool bootstrapFlag = false;
    bool programStateFlag = false;
    bool editMode = false;
    juce::WeakReference<TreskPanelEditor> editor;
    TreskManager& owner;
    juce::Array<int, juce::CriticalSection> globalVariables;
    std::unique_ptr<TreskPanelWindowManager> windowManager;
    std::unique_ptr<TreskSysexProcessorOwned> sysexProcessor;
    std::unique_ptr<TreskPanelMIDIInputThread> deviceInputThread;
    std::unique_ptr<TreskPanelMIDIInputThread> controllerInputThread;
    std::unique_ptr<TreskPanelProcessor> panelProcessor;
    std::unique_ptr<TreskPanelMIDISnapshot> snapshot;
    TreskMIDIDevice* midiOutputDevice = nullptr;
    std::unique_ptr<TreskPanelUndoManager> undoManager;
    std::unique_ptr<TreskPanelResourceManager> resourceManager;
    int changeCounter = 0;
    int savedChangeCount = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanel)
    JUCE_DECLARE_NON_COPYABLE (TreskPanel)
};
