/*
 * Sets up a processor and gives tests its manager and the settings tree, from which main editors
 * are made. Panels made by openPanel() are owned here together with their editors, and the manager
 * is told which editor is active. Everything made on top of the processor has to go before it.
 */
#pragma once

#include "TreskProcessorFixture.h"

#include "app/TreskDocumentPanel.h"
#include "app/TreskEditor.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskLookAndFeelNames.h"

/** A processor, panels in its manager and main editors made from its settings. */
class TreskEditorTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        processor = makeProcessor();
    }

    void TearDown() override
    {
        editors.clear();
        closeAll();
        processor.reset();
        TreskProcessorTestBase::TearDown();
    }

    TreskManager& manager() { return *processor->getManager(); }
    juce::ValueTree& settings() { return manager().getManagerTree(); }

    std::unique_ptr<TreskEditor> makeEditor()
    {
        return std::make_unique<TreskEditor> (*processor, manager());
    }

    /** A panel whose editor is the active document. */
    TreskPanelEditor& openPanel (const juce::String& name = "Drums")
    {
        panels.push_back (std::make_unique<TreskPanel> (manager(), name));
        auto* editor = panels.back()->getEditor (true);
        panelEditors.emplace_back (editor);
        manager().setActivePanelEditor (editor);
        return *editor;
    }

    void closeAll()
    {
        /* The manager lets go of the active editor before that editor is deleted, and editors go
           before the panels they belong to. */
        manager().setActivePanelEditor (nullptr);
        panelEditors.clear();
        panels.clear();
    }

    static bool isScheme (juce::LookAndFeel& lf, const juce::String& name)
    {
        /* A look and feel that isn't a V4 one has no colour scheme, so the answer is false. */
        auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&lf);
        return v4 != nullptr && v4->getCurrentColourScheme() == colourSchemeFromName (name);
    }

    std::unique_ptr<TreskProcessor> processor;
    std::vector<std::unique_ptr<TreskEditor>> editors;
    std::vector<std::unique_ptr<TreskPanelEditor>> panelEditors;
    std::vector<std::unique_ptr<TreskPanel>> panels;
};
