#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskMIDIProgram;
class TreskPanelUndoManager;

/** What a panel's MIDI settings (the settings pages, their dialog, the
    device choosers and the SysEx editor) take from the panel. The panel
    implements it; the pages hold it weakly, so a page that outlives its
    panel writes nothing. */
class TreskMIDISettingsPanel
{
public:
    virtual ~TreskMIDISettingsPanel() = default;

    virtual const juce::var& getProperty (const juce::Identifier& name) const = 0;

    /** The tree the settings are written to, and the undo manager that
        records each write; null without undo. */
    virtual juce::ValueTree& getObjectTree() = 0;
    virtual TreskPanelUndoManager* getSettingsUndoManager() const noexcept = 0;

    /** The program the panel belongs to. */
    virtual TreskMIDIProgram& getMidiProgram() = 0;

    /** What the settings dialog stands on: the panel's editor, made when
        missing if `create`; may be null. */
    virtual juce::Component* getDialogParent (bool create) = 0;

protected:
    /** The implementation calls it early in its destructor: from then on the
        weak references see the panel gone. */
    void midiSettingsPanelGone() noexcept { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskMIDISettingsPanel)
};
