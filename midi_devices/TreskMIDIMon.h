#pragma once

#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskLog.h"

#include <juce_gui_extra/juce_gui_extra.h>

class TreskMIDIProgram;

/** The MIDI monitor: received MIDI on the lower (green) view and sent MIDI on
    the upper (red) one, as the log delivers it while the monitor is visible.
    Each view is emptied once it holds more than its character limit. Its
    "View" menu switches the log's option bits. */
class TreskMIDIMon : public TreskChildWindowContent,
                     public TreskLog::Listener
{
public:
    explicit TreskMIDIMon (TreskMIDIProgram& owner);
    ~TreskMIDIMon() override;

    juce::uint8 getType() override { return 1; }
    juce::String getContentName() override { return "MIDI Monitor"; }

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void messageLogged (const TreskLogMessage& message) override;
    void resized() override;

    juce::CodeEditorComponent& getOutputView() noexcept { return *outputView; }
    juce::CodeEditorComponent& getInputView() noexcept { return *inputView; }

private:
    void show (juce::CodeEditorComponent& view, juce::CodeDocument& document, const juce::Identifier& limit,
               const TreskLogMessage& message);

    TreskMIDIProgram& owner;
    TreskLog* log = nullptr;
    juce::StretchableLayoutManager layout;
    juce::CodeDocument outputDocument, inputDocument;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizer;
    std::unique_ptr<juce::CodeEditorComponent> outputView, inputView;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDIMon)
};
