#pragma once

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <atomic>
#include <memory>
#include <unordered_set>

#include "manager/TreskVstIndexMap.h"

class TreskPanel;
class TreskModulator;
class TreskMidiPortBackend;
class TreskMIDIDeviceManager;
class TreskManagerWindowManager;
class TreskFontManager;
class TreskPanelEditor;
class TreskProcessor;
class TreskEditor;

/** The owner of all panels and of the global settings tree (type `manager`).
    Opening, saving, the settings store and the panel area come with the
    manager support; this holds what panels already rely on. */
class TreskManager : public juce::ChangeBroadcaster,
                     public juce::ActionBroadcaster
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

    /** With the program's MIDI ports (TreskMidiPortBackend::createDefault). */
    TreskManager();

    /** With the ports of that backend. */
    explicit TreskManager (std::unique_ptr<TreskMidiPortBackend> midiBackend);
    ~TreskManager() override;


    juce::ValueTree& getManagerTree() { return managerTree; }

    int getInstanceMode() const noexcept { return instanceMode; }
    void setInstanceMode (int mode) noexcept { instanceMode = mode; }

    /** The registered audio formats; readers it makes belong to the caller. */
    juce::AudioFormatManager& getAudioFormatManager() { return audioFormatManager; }

    /** The bare panel kept as a fallback object. */
    TreskPanel& getFallbackPanel() { return *fallbackPanel; }

    /** The panel of the active document, or null while there is none. */
    TreskPanel* getActivePanel() const;

    /** Told by the panel area which panel editor is its active document;
        null when none is, or the active document is no panel editor. */
    void setActivePanelEditor (TreskPanelEditor* editor);

    /** The font sets and font text shared by every font chooser. */
    TreskFontManager& getFontManager() { return *fontManager; }

    /** The system's MIDI devices; scripts see them as `devices`. */
    TreskMIDIDeviceManager& getMidiDeviceManager() { return *midiDeviceManager; }

    /** Thumbnails shared by every panel; scripts see it as `atc`. */
    juce::AudioThumbnailCache& getAudioThumbnailCache() { return audioThumbnailCache; }

    /** The modulators of every open panel. */
    void addModulator (TreskModulator* modulator);
    void removeModulator (TreskModulator* modulator);
    bool containsModulator (TreskModulator* modulator) const { return modulatorSet.count (modulator) > 0; }
    const juce::Array<TreskModulator*>& getModulators() const { return modulators; }

    /** The static modulator that lookups finding nothing return. */
    TreskModulator& getPlaceholderModulator() { return *placeholderModulator; }

    /** Which modulator a plug-in host reaches under which index. */
    TreskVstIndexMap& getVstIndexMap() { return vstIndexMap; }

    /** The decoded resource list of an exported instance at its first
        start; invalid when there is none. */
    const juce::ValueTree& getInstanceResourceList() const { return instanceResourceList; }
    void setInstanceResourceList (const juce::ValueTree& list) { instanceResourceList = list; }

    /** The processor object that hosts the manager; null when there is none. */
    TreskProcessor* getProcessor() const noexcept { return processor.load(); }
    void setProcessor (TreskProcessor* newProcessor) noexcept { processor.store (newProcessor); }

    /** The global tool windows. */
    TreskManagerWindowManager& getWindowManager() { return *windowManager; }
    void setWindowManager (std::unique_ptr<TreskManagerWindowManager> newManager);


    //==========================================================================
    // Start-up, state and the editor (filled in with the manager support).
    juce::String InitEmbeddedInstance() { return "no embedded panel"; }
    void setDefaults() {}
    void attachToTree() {}
    void setOverrides (const juce::ValueTree& o) { overridesTree = o; }
    const juce::ValueTree& getOverrides() const { return overridesTree; }
    const juce::ValueTree& getInstanceTree() const { return instanceTree; }
    juce::String getInstanceName() const { return "TreskX"; }
    std::unique_ptr<juce::XmlElement> saveState() { return managerTree.createXml(); }
    void restoreState (const juce::ValueTree& saved) { if (saved.isValid()) managerTree.copyPropertiesFrom (saved, nullptr); }
    bool canCloseWindow() { return true; }
    void setEditor (TreskEditor* newEditor);
    TreskEditor* getEditor() const;
    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }
    juce::Component& getDocumentPanel() { return documentPanel; }
    juce::PropertiesFile* getGlobalSettings() { return nullptr; }

private:
    juce::ValueTree instanceTree, overridesTree;
    juce::ApplicationCommandManager commandManager;
    juce::Component documentPanel;
    juce::Component::SafePointer<juce::Component> editor;
    juce::ValueTree managerTree;
    juce::ValueTree instanceResourceList;
    std::atomic<TreskProcessor*> processor { nullptr };
    int instanceMode = InstanceMulti;
    juce::Array<TreskModulator*> modulators;
    std::unordered_set<TreskModulator*> modulatorSet;
    TreskVstIndexMap vstIndexMap;
    std::unique_ptr<TreskManagerWindowManager> windowManager;
    juce::AudioFormatManager audioFormatManager;
    juce::AudioThumbnailCache audioThumbnailCache { 256 };
    std::unique_ptr<TreskMidiPortBackend> midiBackend;
    std::unique_ptr<TreskMIDIDeviceManager> midiDeviceManager;
    std::unique_ptr<TreskPanel> fallbackPanel;
    std::unique_ptr<TreskModulator> placeholderModulator;
    std::unique_ptr<TreskFontManager> fontManager;
    juce::WeakReference<TreskPanelEditor> activeEditor;

    JUCE_DECLARE_NON_COPYABLE (TreskManager)
};
