#pragma once

#include "../panel/TreskPanelFixture.h"
#include "TreskScriptedDialogs.h"

#include "app/TreskDocumentPanel.h"
#include "foundation/TreskZlib.h"
#include "lua_api/TreskNative.h"
#include "manager/TreskSettingsStore.h"

#include <optional>

/** The blocks an exported copy of the program would carry. */
struct TreskInstanceBlocks
{
    std::optional<juce::MemoryBlock> panel, resources;
    int resourceRequests = 0;

    /** A tree in the form the export writes: one zlib stream of its binary form. */
    static juce::MemoryBlock pack (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return TreskZlib::compress (out.getData(), out.getDataSize(), 9);
    }
};

/** A native layer that hands out prepared blocks. */
class TreskScriptedNative : public TreskNative
{
public:
    TreskScriptedNative (TreskManager& m, TreskInstanceBlocks& b) : TreskNative (m), blocks (b) {}

    juce::Result getDefaultPanel (juce::MemoryBlock& data) override
    {
        if (! blocks.panel)
            return juce::Result::fail ("no panel");

        data = *blocks.panel;
        return juce::Result::ok();
    }

    juce::Result getDefaultResources (juce::MemoryBlock& data) override
    {
        ++blocks.resourceRequests;

        if (! blocks.resources)
            return juce::Result::fail ("no resources");

        data = *blocks.resources;
        return juce::Result::ok();
    }

    juce::Result exportWithDefaultPanel (TreskPanel*, bool) override { return juce::Result::fail ("scripted"); }
    juce::Result registerFileHandler() override { return juce::Result::fail ("scripted"); }
    juce::Result getDefaultData (juce::MemoryBlock&) override { return juce::Result::fail ("scripted"); }
    juce::Result sendKeyPressEvent (const juce::KeyPress&, const juce::String&) override { return juce::Result::fail ("scripted"); }
    juce::Result sendKeyPressEvent (const juce::KeyPress&) override { return juce::Result::fail ("scripted"); }

private:
    TreskInstanceBlocks& blocks;
};

/** A manager with scripted dialogs that start empty, and helpers to open
    panels in it and to start it like the processor does. */
class TreskManagerTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        resetDialogs();
    }

    void TearDown() override
    {
        resetDialogs();
        TreskPanelTest::TearDown();
    }

    static void resetDialogs()
    {
        auto& d = TreskScriptedDialogs::get();
        d.records.clear();
        d.answers.clear();
        d.files.clear();
        d.onModal = nullptr;
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    /** The processor's start: the exported instance, else the normal defaults. */
    static juce::String startUp (TreskManager& m, TreskInstanceBlocks& blocks)
    {
        m.nativeFactory = [&blocks] (TreskManager& owner) { return std::make_unique<TreskScriptedNative> (owner, blocks); };

        const auto error = m.InitEmbeddedInstance();
        if (error.isNotEmpty())
            m.setDefaults();

        m.attachToTree();
        return error;
    }

    /** A saved panel tree with that name. */
    static juce::ValueTree panelTree (const juce::String& name = {})
    {
        juce::ValueTree tree (TreskIds::panel);
        if (name.isNotEmpty())
            tree.setProperty (TreskIds::name, name, nullptr);
        return tree;
    }

    TreskPanel& add (const juce::String& name = {})
    {
        auto* panel = manager->addPanel (panelTree (name));
        return *panel;
    }

    TreskDocumentPanel& documents() { return TreskDocumentPanel::of (*manager); }

    juce::Array<juce::String> panelNames() const
    {
        juce::Array<juce::String> names;
        for (int i = 0; i < manager->getNumPanels(); ++i)
            names.add (manager->getPanel (i)->getProperty (TreskIds::name).toString());
        return names;
    }
};
