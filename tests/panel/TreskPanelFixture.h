#pragma once

#include <algorithm>

#include "TreskTestHarness.h"
#include "TreskScriptedHostEnvironment.h"

#include "app/TreskProgramShell.h"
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

    virtual std::unique_ptr<TreskManager> createManager() { return std::make_unique<TreskManager> (TreskProgramShell::create()); }

    void TearDown() override
    {
        // Editors made on demand (a widget asking whether it is in edit mode)
        // are the test's too, as the panel area owns them in the program.
        for (auto& p : panels)
            adoptEditor (*p);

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

    /** Takes the panel's existing editor (if any) into the test's ownership. */
    TreskPanelEditor* adoptEditor (TreskPanel& p)
    {
        auto* e = p.getEditor (false);
        if (e != nullptr && std::none_of (editors.begin(), editors.end(), [e] (auto& owned) { return owned.get() == e; }))
            editors.emplace_back (e);
        return e;
    }

    std::unique_ptr<TreskManager> manager;
    std::vector<std::unique_ptr<TreskPanelEditor>> editors;   // destroyed before the panels
    std::vector<std::unique_ptr<TreskPanel>> panels;
};
