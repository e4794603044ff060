#pragma once

#include "TreskTestHarness.h"
#include "TreskScriptedHostEnvironment.h"

#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"

/** A manager and a way to make panels in it as the standalone program or as
    a plug-in in a host, from a given module file. */
class TreskPanelTest : public TreskTempHomeTest
{
protected:
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();
        host().standalone = true;
        host().moduleFile = juce::File ("/opt/t/TreskX");
        manager = createManager();
    }

    virtual std::unique_ptr<TreskManager> createManager() { return std::make_unique<TreskManager>(); }

    void TearDown() override
    {
        editors.clear();
        panels.clear();
        manager.reset();
        host().standalone = true;
        host().moduleFile = juce::File();
        TreskTempHomeTest::TearDown();
    }

    static TreskScriptedHostEnvironment& host()
    {
        return dynamic_cast<TreskScriptedHostEnvironment&> (TreskHostEnvironment::get());
    }

    TreskPanel& makePanel (const juce::String& name = "Synth")
    {
        panels.push_back (std::make_unique<TreskPanel> (*manager, name));
        return *panels.back();
    }

    /** The panel's editor, owned by the test like the panel area owns it. */
    TreskPanelEditor& editorOf (TreskPanel& panel, int width = 400, int height = 300)
    {
        auto* editor = panel.getEditor (true);
        editors.emplace_back (editor);
        editor->setSize (width, height);
        return *editor;
    }

    std::unique_ptr<TreskManager> manager;
    std::vector<std::unique_ptr<TreskPanelEditor>> editors;   // destroyed before the panels
    std::vector<std::unique_ptr<TreskPanel>> panels;
};
