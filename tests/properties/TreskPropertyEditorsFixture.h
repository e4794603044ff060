#pragma once

#include "../panel_editor/TreskCanvasEditingFixture.h"
#include "TreskScriptedDialogs.h"

#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"

/** Rows made by the description store on a panel with a real slider widget,
    laid out, refreshed as the property panel does, and the scripted dialogs
    emptied. */
class TreskPropertyEditorsTest : public TreskCanvasEditingTest
{
protected:
    void SetUp() override
    {
        TreskCanvasEditingTest::SetUp();
        TreskComponentFactory::unregisterType (TreskIds::uiSlider);   // the real slider

        auto& dialogs = TreskScriptedDialogs::get();
        dialogs.records.clear();
        dialogs.answers.clear();
        dialogs.texts.clear();
        dialogs.onModal = nullptr;
        dialogs.onMenu = nullptr;
        dialogs.callOuts.clear();
    }

    void TearDown() override
    {
        TreskScriptedDialogs::get().callOuts.clear();
        TreskCanvasEditingTest::TearDown();
    }

    TreskIdDescriptions& store() { return manager->getIdDescriptions(); }

    /** A row as the sidebar shows it: built, laid out and refreshed once. */
    std::unique_ptr<TreskPropertyComponent> row (const juce::Identifier& id, const juce::ValueTree& on,
                                                 TreskPanel* onPanel,
                                                 const juce::StringArray* names = nullptr,
                                                 const juce::Array<juce::var>* values = nullptr)
    {
        auto r = store().createPropertyComponent (id, on, onPanel, names, values);
        r->setBounds (0, 0, 400, r->getPreferredHeight());
        r->refresh();
        return r;
    }

    std::unique_ptr<TreskPropertyComponent> row (const juce::Identifier& id)
    {
        return row (id, tree, panel);
    }

    template <typename Editor>
    static Editor& childOf (TreskPropertyComponent& r)
    {
        auto* e = dynamic_cast<Editor*> (r.getChildComponent (0));
        EXPECT_NE (e, nullptr);
        return *e;
    }

    /** Runs the message loop a little, so that pending notifications arrive. */
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    juce::StringArray undoSteps() { return panel->getUndoManager()->getUndoDescriptions(); }

    void clearUndo() { panel->getUndoManager()->clearUndoHistory(); }

    juce::ValueTree tree { "props" };
};
