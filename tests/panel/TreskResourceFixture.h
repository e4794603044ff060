/*
 * Gives resource tests a fresh state and small builders for the files and value trees they feed
 * in. Before a test the shared scripted dialogs are emptied, a log is opened with a capture on it,
 * and overwriting is switched off in the manager's tree. Tests then write files, build panels and
 * entries, and read the log through logged(), which waits for its own marker to arrive before it
 * looks. Teardown first releases what depends on something else.
 */
#pragma once

#include "TreskPanelFixture.h"
#include "TreskScriptedDialogs.h"

#include "foundation/TreskUtilities.h"
#include "panel/TreskPanelResourceManager.h"

/** A panel in a fresh home, the log captured, and small makers of files. */
class TreskResourceTest : public TreskPanelTest
{
protected:
    /* The base set-up comes first because setOverwrite() needs its manager. The dialogs are one
       shared object, so records and answers of an earlier test would still be there without the
       clearing. */
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        dialogs().records.clear();
        dialogs().answers.clear();
        log = std::make_unique<TreskLog> (false);
        capture = std::make_unique<TreskLogCapture> (*log);
        setOverwrite (false);
    }

    /* Takes things down in reverse: editors before the panels, the capture before the log it was
       built on, and the base last. */
    void TearDown() override
    {
        editors.clear();
        panels.clear();
        capture.reset();
        log.reset();
        TreskPanelTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    static juce::File settings() { return TreskHostEnvironment::get().getSettingsFolder(); }

    void setOverwrite (bool overwrite)
    {
        manager->getManagerTree().setProperty (TreskIds::treskOverwriteResources, overwrite, nullptr);
    }

    /** What the log delivered so far, at the given level. */
    juce::StringArray logged (int level)
    {
        /* A new number each time keeps the marker of an earlier call from ending the wait. */
        const auto marker = "-- sync " + juce::String (++syncCount);
        TreskLog::log (marker);
        pumpUntil ([&] { return ! capture->messages.empty() && capture->messages.back().message == marker; });

        juce::StringArray texts;
        /* The messages aren't cleared, so a later call returns the earlier texts again. */
        for (auto& m : capture->messages)
            if (m.level == level)
                texts.add (m.message);
        return texts;
    }

    static juce::File write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
        return file;
    }

    static juce::File write (const juce::File& file, const juce::String& text)
    {
        /* The byte count leaves out the terminating zero, so the file holds the text alone. */
        return write (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    static juce::MemoryBlock png (juce::Colour colour = juce::Colours::red)
    {
        juce::Image image (juce::Image::ARGB, 4, 3, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A mono 16-bit WAV file of a rising ramp. */
    static juce::File wav (const juce::File& file, int numSamples = 64)
    {
        file.getParentDirectory().createDirectory();
        /* A FileOutputStream starts at the end of an existing file, so an old one has to go first. */
        file.deleteFile();
        /* With 64 samples the ramp runs from 0 to 63/64 and stays below full scale. */
        juce::AudioBuffer<float> buffer (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (0, i, (float) i / (float) numSamples);

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        return file;
    }

    TreskPanel& panelWithFile (const juce::String& name = "Synth")
    {
        auto& panel = makePanel (name);
        panel.setProperty (TreskIds::panelFilePath, home.getChildFile ("p/" + name + ".panel").getFullPathName());
        return panel;
    }

    static juce::StringArray namesIn (const juce::ValueTree& tree)
    {
        juce::StringArray names;
        for (const auto& child : tree)
            names.add (child.getProperty (TreskIds::resourceName).toString());
        return names;
    }

    static juce::ValueTree entry (const juce::String& name, const juce::String& file, const juce::String& data,
                                  const juce::Identifier& type = TreskIds::resource)
    {
        juce::ValueTree e (type);
        e.setProperty (TreskIds::resourceName, name, nullptr);
        e.setProperty (TreskIds::resourceFile, file, nullptr);
        e.setProperty (TreskIds::resourceData, data, nullptr);
        return e;
    }

    /* JUCE's own format, not standard Base64: the byte count and a dot come first, so "abc" starts
       with "3.". */
    static juce::String base64 (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding();
    }

    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskLogCapture> capture;
    int syncCount = 0;
};
