#pragma once

#include "../panel/TreskPanelMidiFixture.h"

#include "foundation/TreskFontManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelProperties.h"
#include "widgets/TreskSlider.h"

/** A panel over the loopback ports, out of edit mode, whose sliders are
    real ones made from saved trees; its modulators send CC 7 on channel 1. */
class TreskSliderTest : public TreskPanelMidiTest
{
protected:
    void SetUp() override
    {
        TreskPanelMidiTest::SetUp();
        TreskComponentFactory::unregisterType (TreskIds::uiSlider);
        editor = &editorOf (*panel);
        editor->setProperty (TreskIds::uiPanelEditMode, false);
    }

    void connectLoopback()
    {
        panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
        backend->clearSentBlocks();
    }

    /** A modulator sending CC 7 with a slider made from the saved tree (a
        uiSlider tree with these properties). */
    TreskSlider& makeSlider (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        makeController (*m, 7);

        juce::ValueTree tree (TreskIds::component);
        tree.setProperty (TreskIds::uiType, "uiSlider", nullptr);
        for (auto& p : saved)
            tree.setProperty (p.first, p.second, nullptr);

        m->replaceComponent (tree);
        modulator = m;
        auto* slider = dynamic_cast<TreskSlider*> (m->getComponent());
        EXPECT_NE (slider, nullptr);
        return *slider;
    }

    /** Leaves edit mode as the editor does: the matching tables are rebuilt
        for the modulators made so far. */
    void leaveEditMode()
    {
        editor->setProperty (TreskIds::uiPanelEditMode, false);
        panel->setEditMode (true);
        panel->setEditMode (false);
    }

    TreskPanelUndoManager& undo() { return *panel->getUndoManager(); }

    bool undoHistoryIsEmpty() { return ! undo().canUndo() && undo().getNumActionsInCurrentTransaction() == 0; }

    /** Every event sent on the loopback output, as hex. */
    juce::StringArray sentEvents()
    {
        juce::StringArray events;
        for (auto& block : backend->getSentBlocks())
            for (auto& e : block.events)
                events.add (juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0));
        return events;
    }

    TreskPanelEditor* editor = nullptr;
    TreskModulator* modulator = nullptr;
};
