/*
 * Sets up a panel with an open editor for tests of the property sidebar, and gives them ways to
 * select widgets and read back the rows shown. SetUp builds the contents, delivers the pending
 * messages and only then marks the panel as saved, so a test sees just its own changes. A test
 * usually calls select(), which waits for the sidebar to catch up, and then looks rows up through
 * row(), sectionOf() or choicesOf(). These search the live component tree on each call and keep no
 * list between calls.
 */
#pragma once

#include "../panel/TreskResourceFixture.h"

#include "BuiltInResources.h"
#include "app/TreskProgramShell.h"
#include "midi_devices/LoopbackMidiPortBackend.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelComponentProperties.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"
#include "panel_editor/TreskPanelResourceEditor.h"
#include "properties/TreskChoicePropertyComponent.h"
#include "properties/TreskPropertyComponent.h"
#include "widgets/TreskComponent.h"

/** The panel "Drums" in edit mode: sliders "Cutoff", "Reso" and "Drive", a
    static image "Logo" showing the resource "knob", and the resources "knob"
    (a PNG) and "sans" (a DejaVu font). Two MIDI inputs and one output. The
    panel starts with no undo history and no unsaved change. */
class TreskPropertySidebarTest : public TreskResourceTest
{
protected:
    std::unique_ptr<TreskManager> createManager() override
    {
        auto loopback = std::make_unique<LoopbackMidiPortBackend>();
        /* The ports are set while the backend is still held here; the manager takes it over below. */
        loopback->setInputPorts ({ { "In 1", "in-1" }, { "In 2", "in-2" } });
        loopback->setOutputPorts ({ { "Out 1", "out-1" } });
        return std::make_unique<TreskManager> (std::move (loopback), TreskProgramShell::create());
    }

    void SetUp() override
    {
        TreskResourceTest::SetUp();
        /* The dialog records are emptied before the panel is made, so answers or entries left from
           before cannot affect this test. */
        dialogs().records.clear();
        dialogs().answers.clear();
        dialogs().fileSets.clear();

        drums = &panelWithFile ("Drums");
        drums->setRestoreState (false);
        editor = drums->getEditor (true);
        editors.emplace_back (editor);
        editor->setSize (1000, 600);

        /* Edit mode is switched on by restoring a small saved state, a panel tree with an editor
           child, before any widget is added. */
        juce::ValueTree saved (TreskIds::panel);
        juce::ValueTree savedEditor (TreskIds::uiPanelEditor);
        savedEditor.setProperty (TreskIds::uiPanelLegacyMode, false, nullptr);
        savedEditor.setProperty (TreskIds::uiPanelEditMode, true, nullptr);
        saved.appendChild (savedEditor, nullptr);
        editor->restoreState (saved);

        cutoff = &addWidget (TreskIds::uiSlider, "Cutoff", 10);
        reso = &addWidget (TreskIds::uiSlider, "Reso", 70);
        drive = &addWidget (TreskIds::uiSlider, "Drive", 130);
        logo = &addWidget (TreskIds::uiImage, "Logo", 190);
        /* The image names its resource before that resource exists; "knob" is added from knob.png
           further down, its name being the file name without the extension. */
        logo->setProperty (TreskIds::uiImageResource, "knob", false);

        auto& resources = drums->getResourceManager();
        EXPECT_TRUE (resources.addResource (write (home.getChildFile ("src/knob.png"), png())).wasOk());
        EXPECT_TRUE (resources.addResource (write (home.getChildFile ("src/sans.ttf"), dejaVu())).wasOk());

        /* Order matters: adding widgets and resources changes the panel and posts messages, so
           these are delivered first and the clean state is recorded last. */
        settle();
        markSaved();
    }

    void TearDown() override
    {
        /* Cleared before the base class tears down the rest, the reverse of the order in SetUp. */
        dialogs().launched.clear();
        dialogs().fileSets.clear();
        TreskResourceTest::TearDown();
    }

    /* Adds a widget at x = 10 through the canvas. The name is a property of the widget's owner,
       not of the component returned. */
    TreskComponent& addWidget (const juce::Identifier& type, const juce::String& name, int y)
    {
        auto* widget = editor->getCanvas()->addNewComponent (type, { 10, y });
        EXPECT_NE (widget, nullptr);
        widget->getOwner().setProperty (TreskIds::name, name);
        return *widget;
    }

    static juce::MemoryBlock dejaVu()
    {
        return { BuiltInResources::FONT_ZX81_ttf, (size_t) BuiltInResources::FONT_ZX81_ttfSize };
    }

    /** Delivers the pending selection messages. */
    void settle()
    {
        /* Selection changes are delivered at once; the short run of the message loop then lets
           other queued messages through, including those posted by the selection's listeners. */
        editor->getSelection().dispatchPendingMessages();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void markSaved()
    {
        drums->getUndoManager()->clearUndoHistory();
        /* The saved count is set to the counter's present value, so the panel counts as changed
           only from here on. */
        drums->setSavedChangeCount (drums->getChangeCounter());
        drums->setDirty (false);
    }

    /* Replaces the selection, adding the widgets in the order given; an empty list leaves nothing
       selected. It settles before returning, so the sidebar can be read straight away. */
    void select (std::initializer_list<TreskComponent*> widgets)
    {
        auto& selection = editor->getSelection();
        selection.deselectAll();
        for (auto* w : widgets)
            selection.addToSelection (w);
        settle();
    }

    TreskPanelProperties& sidebar() { return editor->getPanelProperties(); }
    /* Both page accessors dereference without a check, so the page must exist when they are
       called. */
    TreskPanelComponentProperties& general() { return *sidebar().getGeneralPage(); }
    TreskPanelResourceEditor& resourcePage() { return *sidebar().getResourcePage(); }

    /** The rows shown now, section by section. */
    static std::vector<TreskPropertyComponent*> rowsOf (juce::PropertyPanel& panel)
    {
        std::vector<TreskPropertyComponent*> rows;
        /* A lambda cannot call itself by name, hence the std::function. The walk goes depth first
           and stops at each row, so anything nested inside a row is not listed. */
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* row = dynamic_cast<TreskPropertyComponent*> (child))
                    rows.push_back (row);
                else
                    walk (*child);
            }
        };
        walk (panel);
        return rows;
    }

    std::vector<TreskPropertyComponent*> rows() { return rowsOf (general().getPropertyPanel()); }

    /* Gives the first row with this identifier, or null if none is shown. Use the pointer before
       the next selection change, since the rows may be rebuilt then. */
    TreskPropertyComponent* row (const juce::Identifier& id)
    {
        for (auto* r : rows())
            if (r->getIdentifier() == id)
                return r;
        return nullptr;
    }

    /** The section holding the row: the nearest section name above it. */
    juce::String sectionOf (const juce::Identifier& id)
    {
        auto* r = row (id);
        if (r == nullptr)
            return "(none)";

        /* Climbs from the row and takes the first ancestor whose name is a section name. The two
           fallback texts differ, so a failing test tells a missing row from a row outside any
           section. */
        for (auto* parent = r->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (general().getPropertyPanel().getSectionNames().contains (parent->getName()))
                return parent->getName();
        return "(no section)";
    }

    /** The item texts of a choice row. */
    juce::StringArray choicesOf (const juce::Identifier& id)
    {
        juce::StringArray items;
        /* The choice control is expected as the row's first child. A missing row, or one of
           another kind, gives an empty list just as a choice without items does. */
        if (auto* r = row (id))
            if (auto* choice = dynamic_cast<TreskChoicePropertyComponent*> (r->getChildComponent (0)))
                for (int i = 0; i < choice->getComboBox().getNumItems(); ++i)
                    items.add (choice->getComboBox().getItemText (i));
        return items;
    }

    /* Plain pointers filled in by SetUp and null before it; the fixture never deletes through
       them, and they are meant for use inside a test body. */
    TreskPanel* drums = nullptr;
    TreskPanelEditor* editor = nullptr;
    TreskComponent* cutoff = nullptr;
    TreskComponent* reso = nullptr;
    TreskComponent* drive = nullptr;
    TreskComponent* logo = nullptr;
};
