/*
 * Prepares tests that save, open and name panel files. Each test gets its own scripted dialogs,
 * and helpers write files below home and read back their raw bytes. Panels made here can also
 * collect their notification texts in one list, which spans all such panels of a test.
 */
#pragma once

#include "TreskFailingFileWriter.h"
#include "TreskPanelFixture.h"
#include "TreskScriptedDialogs.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"

#include <zlib.h>

/** Panels with fresh scripted dialogs, their notifications recorded. */
class TreskPanelFilesTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        dialogsOverride = std::make_unique<TreskDialogs::ScopedOverride> (std::make_unique<TreskScriptedDialogs>());
        /* Fixes how version parts are joined, so that a proposed file name has a known form such
           as Drums_1_4_. */
        manager->getManagerTree().setProperty (TreskIds::treskVersionSeparator, "_", nullptr);
    }

    void TearDown() override
    {
        /* The base goes first, so a dialog asked for while panels are torn down still reaches the
           scripted ones. */
        TreskPanelTest::TearDown();
        dialogsOverride.reset();
    }

    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    /** A panel with an editor and a message handler that records every
        notification text. */
    TreskPanel& makeRecordedPanel (const juce::String& name = "Drums")
    {
        auto& panel = makePanel (name);
        editorOf (panel);

        auto& methods = panel.getLuaManager()->getMethodManager();
        methods.addMethod ({}, "onMessage", {}, {}, juce::Uuid(), false);
        auto* handler = methods.getMethod ("onMessage");
        handler->setValid (true);
        panel.luaPanelMessageHandlerCbk = handler;

        auto* texts = &notifications;
        methods.callObserver = [texts, handler] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
        {
            if (m == handler && ! args.isEmpty())
                texts->add (args[0].toString());
            return juce::var();
        };

        return panel;
    }

    juce::File write (const juce::String& relative, const void* data, size_t size)
    {
        auto file = home.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
        return file;
    }

    juce::File write (const juce::String& relative, const juce::String& text)
    {
        /* The byte count leaves out the terminating zero, so the file holds the text alone. */
        return write (relative, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** Inflated with the system's zlib, independent of the program's reader. */
    static juce::MemoryBlock systemInflate (const juce::MemoryBlock& packed)
    {
        /* Leaves room for 64-fold growth plus 1024 bytes: 100 packed bytes get 7424. If the data
           needs more, uncompress fails and the result is an empty block. */
        juce::MemoryBlock out (packed.getSize() * 64 + 1024);
        /* Goes in as the capacity and comes back as the real length, to which the block is then
           cut. */
        uLongf size = (uLongf) out.getSize();
        if (uncompress (static_cast<Bytef*> (out.getData()), &size,
                        static_cast<const Bytef*> (packed.getData()), (uLong) packed.getSize()) != Z_OK)
            return {};
        out.setSize (size);
        return out;
    }

    juce::StringArray notifications;

private:
    std::unique_ptr<TreskDialogs::ScopedOverride> dialogsOverride;
};
