#include "panel_editor/TreskPanelCanvas.h"

#include "app/TreskLog.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelEditor.h"

TreskPanelCanvas::TreskPanelCanvas (TreskPanelEditor& e) : editor (e)
{
}

void TreskPanelCanvas::restoreState (const juce::ValueTree& savedPanel)
{
    for (const auto& child : savedPanel)
    {
        if (! child.hasType (TreskIds::modulator))
            continue;

        const auto reason = addNewComponent (child);
        if (reason.isNotEmpty())
            TreskLog::log ("TreskPanelCanvas::restoreState failed to add component: " + reason, TreskLog::Warn);
    }

    if (auto* undo = editor.getPanel().getUndoManager())
        undo->clearUndoHistory();
}

juce::String TreskPanelCanvas::addNewComponent (const juce::ValueTree& savedModulator)
{
    const auto name = savedModulator.getProperty (TreskIds::name).toString();
    const auto widget = savedModulator.getChildWithName (TreskIds::component);

    if (! widget.isValid())
        return "modulator \"" + name + "\" has no component";

    const auto typeName = widget.getProperty (TreskIds::uiType).toString();
    if (typeName.isEmpty())
        return "component of modulator \"" + name + "\" has no type";

    const juce::Identifier type (typeName);
    auto* modulator = editor.getPanel().createNewModulator (type);
    modulator->setupNewComponent (savedModulator);
    return {};
}
