#pragma once

#include "../panel/TreskPanelMidiFixture.h"

#include "foundation/TreskFontManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelProperties.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskSlider.h"

#include <thread>

/** A panel over the loopback ports, out of edit mode, whose widgets are the
    real ones made from saved trees (createComponentFromTree, as a load makes
    them); each widget's modulator sends a CC on channel 1. */
class TreskWidgetTest : public TreskPanelMidiTest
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

    /** The saved tree of a widget of this type with these properties. */
    static juce::ValueTree savedWidget (const juce::Identifier& type,
                                        std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        juce::ValueTree tree (TreskIds::component);
        tree.setProperty (TreskIds::uiType, type.toString(), nullptr);
        for (auto& p : saved)
            tree.setProperty (p.first, p.second, nullptr);
        return tree;
    }

    /** A modulator sending CC `controller` with the real widget of this type
        made from its saved tree. */
    TreskComponent& makeWidget (const juce::Identifier& type,
                                std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                                int controller = 7)
    {
        return makeWidgetFromTree (savedWidget (type, saved), controller);
    }

    TreskComponent& makeWidgetFromTree (const juce::ValueTree& tree, int controller = 7)
    {
        const juce::Identifier type (tree.getProperty (TreskIds::uiType).toString());
        TreskComponentFactory::unregisterType (type);   // the fixture's test widget, if any

        auto* m = panel->createNewModulator (type);
        makeController (*m, controller);
        m->replaceComponent (tree);
        modulator = m;
        EXPECT_NE (m->getComponent(), nullptr);
        return *m->getComponent();
    }

    /** makeWidget, as the widget's own class. */
    template <class Widget>
    Widget& makeWidgetAs (const juce::Identifier& type,
                          std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                          int controller = 7)
    {
        auto* widget = dynamic_cast<Widget*> (&makeWidget (type, saved, controller));
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    /** A slider made from the saved tree (a uiSlider tree with these properties). */
    TreskSlider& makeSlider (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskSlider> (TreskIds::uiSlider, saved);
    }

    /** Leaves edit mode as the editor does: the matching tables are rebuilt
        for the modulators made so far. */
    void leaveEditMode()
    {
        editor->setProperty (TreskIds::uiPanelEditMode, false);
        panel->setEditMode (true);
        panel->setEditMode (false);
    }

    /** Sends a message to the panel's input "Loop A" from another thread, as
        a device does, and waits until the panel has dealt with it. */
    void injectFromAnotherThread (const juce::MidiMessage& message, std::function<bool()> done)
    {
        std::thread sender ([this, message] { backend->injectMessage ("in-a", message); });
        sender.join();
        EXPECT_TRUE (pumpUntil (std::move (done), 3000));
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

    /** As if the panel had just been saved. */
    void markSaved()
    {
        panel->getObjectTree().setProperty (TreskIds::panelIsDirty, false, nullptr);
        panel->setSavedChangeCount (panel->getChangeCounter());
        ASSERT_FALSE (panel->hasChangesToSave());
    }
};

/** The slider tests' name for the widget fixture. */
using TreskSliderTest = TreskWidgetTest;
