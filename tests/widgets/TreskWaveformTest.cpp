// The waveform: files loaded and dropped, blocks fed by scripts, its
// drawing, its menu and saving what was fed.
#include "TreskWidgetFixture.h"
#include "TreskFailingFileWriter.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"
#include "../lua/TreskLuaTestSupport.h"

#include "foundation/TreskUtilities.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskWaveform.h"

#include <cmath>

namespace
{
    // Adds to the widget fixture what a waveform needs around it: a log whose warnings can be
    // read, scripted answers for dialogs, generated WAV files and counters for script calls. Log
    // lines and loading are waited for by pumping messages with a time limit, so a missing result
    // ends in a failed check and not in a hang.
    class TreskWaveformTest : public TreskWidgetTest
    {
    protected:
        void SetUp() override
        {
            TreskWidgetTest::SetUp();
            // A log that already exists is used as it is. Only when there is none does the test
            // make its own, and ownLog stays null otherwise, which makes the reset in TearDown
            // harmless.
            if (TreskLog::getInstance() == nullptr)
                ownLog = std::make_unique<TreskLog> (false);
            capture = std::make_unique<TreskLogCapture> (*TreskLog::getInstance());
            // The scripted dialogs are one shared object, so records and unused answers of an
            // earlier test would otherwise show up in this one.
            dialogs().records.clear();
            dialogs().answers.clear();
            dialogs().files.clear();
        }

        void TearDown() override
        {
            // The capture is attached to the log and goes first. The log goes last, so it still
            // exists while the base class takes down the panel and its widgets.
            capture.reset();
            TreskWidgetTest::TearDown();
            ownLog.reset();
        }

        static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

        TreskWaveform& makeWave (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
        {
            return makeWidgetAs<TreskWaveform> (TreskIds::uiWaveform, saved);
        }

        /** A WAV file of 16-bit samples: a sine of 441 Hz at this amplitude
            for the first soundSeconds, silence after. */
        juce::File writeWav (const juce::String& name, int channels, double seconds, double rate = 44100.0,
                             double soundSeconds = 1.0e9, float amplitude = 0.9f)
        {
            const auto file = home.getChildFile (name);
            // The length is cut to whole samples: 0.25 seconds at 44100 give 11025.
            const int n = (int) (seconds * rate);
            juce::AudioBuffer<float> samples (channels, n);
            // At 44100 samples a second one period of the sine is exactly 100 samples. The default
            // soundSeconds is longer than any file made here, so without that argument the sound
            // runs to the end.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    samples.setSample (c, i, i < soundSeconds * rate
                                                 ? amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / rate)
                                                 : 0.0f);

            juce::WavAudioFormat wav;
            auto out = std::make_unique<juce::FileOutputStream> (file);
            EXPECT_TRUE (out->openedOk());
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, (unsigned) channels, 16, {}, 0));
            EXPECT_NE (writer, nullptr);
            // A writer that was created owns the stream and deletes it, so the unique_ptr has to
            // give it up here or the stream would be deleted twice.
            out.release();
            // The writer is destroyed when the function returns, which completes the WAV header
            // and closes the file before the caller opens it.
            writer->writeFromAudioSampleBuffer (samples, 0, n);
            return file;
        }

        // The default values stand for a file that could not be read. A case that expects no file
        // can therefore compare with an empty AudioInfo.
        struct AudioInfo
        {
            int channels = -1;
            juce::int64 length = -1;
            double rate = 0.0;
            int bits = 0;
            bool operator== (const AudioInfo& o) const
            {
                return channels == o.channels && length == o.length && rate == o.rate && bits == o.bits;
            }
        };

        // A missing file and one of unknown format both give no reader and so the default record
        // with -1 channels.
        AudioInfo readAudio (const juce::File& file)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (manager->getAudioFormatManager().createReaderFor (file));
            if (reader == nullptr)
                return {};
            return { (int) reader->numChannels, reader->lengthInSamples, reader->sampleRate, (int) reader->bitsPerSample };
        }

        /** Records the script calls; the methods of these names exist and are valid. */
        void recordCalls (std::initializer_list<const char*> names)
        {
            // Call this before the waveform is made: a callback property binds to a method that
            // exists, and an unknown name leaves it unbound.
            for (auto* name : names)
                scriptMethod (name);
            recordScriptCalls();
        }

        // Calls are recorded with a pointer to their method, so the name is looked up first and
        // the pointers are compared.
        int callsOf (const char* name)
        {
            auto* method = panel->getLuaManager()->getMethodManager().getMethod (name);
            return (int) std::count_if (scriptCalls.begin(), scriptCalls.end(),
                                        [method] (auto& call) { return call.first == method; });
        }

        // Pumps messages for up to two seconds until a line of level Warn starts with the prefix,
        // and answers false if none came. Tests that expect a warning empty the captured messages
        // first, so that an older line cannot match.
        bool warned (const juce::String& prefix)
        {
            return pumpUntil ([&]
            {
                for (auto& m : capture->messages)
                    if (m.level == TreskLog::Warn && m.message.startsWith (prefix))
                        return true;
                return false;
            }, 2000);
        }

        // Both conditions are needed. A waveform without a source also counts as fully loaded, as
        // the menu test shows after "Stop loading", so the channel count tells that something
        // really arrived.
        static bool loaded (TreskWaveform& wave)
        {
            return pumpUntil ([&] { return wave.isFullyLoaded() && wave.getNumChannels() > 0; }, 10000);
        }

        /** The last modal box shown, or an empty record. */
        static TreskScriptedDialogs::Record lastOf (const juce::String& kind)
        {
            // The search runs from the newest record back. Where nothing matches, the empty record
            // has the kind "", which tests use to show that no box appeared.
            for (auto r = dialogs().records.rbegin(); r != dialogs().records.rend(); ++r)
                if (r->kind == kind)
                    return *r;
            return {};
        }

        static juce::Image snapshot (TreskWaveform& wave)
        {
            return wave.createComponentSnapshot (wave.getLocalBounds());
        }

        // Samples are returned as text so that one failed comparison prints the whole run of
        // values.
        static juce::StringArray samplesOf (const juce::AudioBuffer<float>& b, int channel, int from, int count)
        {
            juce::StringArray s;
            for (int i = from; i < from + count; ++i)
                s.add (juce::String (b.getSample (channel, i)));
            return s;
        }

        // Members are destroyed in reverse order, so the log is declared before the capture that
        // refers to it.
        std::unique_ptr<TreskLog> ownLog;
        std::unique_ptr<TreskLogCapture> capture;
    };

    /** A block of that size whose sample i of channel c is c * 1000 + i + 1. */
    juce::AudioBuffer<float> ramp (int channels, int length)
    {
        juce::AudioBuffer<float> b (channels, length);
        // Each value tells where it came from: sample 511 of channel 1 is 1000 + 511 + 1 = 1512.
        // Whole numbers of this size are exact in a float, so tests can compare them without a
        // tolerance.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, (float) (c * 1000 + i + 1));
        return b;
    }

    // Each channel, alpha included, may differ by the tolerance, which leaves room for the
    // rounding of a blended gradient.
    bool nearWaveColour (juce::Colour a, juce::Colour b, int tolerance = 4)
    {
        return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

//==============================================================================
TEST_F (TreskWaveformTest, LoadingFiles)
{
    recordCalls ({ "onSource" });
    const auto wav = writeWav ("two.wav", 2, 2.0);
    const auto text = home.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    const auto folder = home.getChildFile ("folder");
    folder.createDirectory();

    struct Case
    {
        const char* name;
        juce::String path;
        bool byFile;          // the file form, else the path form
        bool result;
        juce::File current;   // afterwards
        int calls;
    };

    // A file that exists becomes the current file and calls the script even when its content is no
    // audio and the load answers false. A folder, a missing file, an empty path and a relative
    // path leave the waveform without a file and call nothing.
    const Case cases[] = {
        { "wav", wav.getFullPathName(), false, true, wav, 1 },
        { "text file", text.getFullPathName(), false, false, text, 1 },
        { "text file object", text.getFullPathName(), true, false, text, 1 },
        { "folder", folder.getFullPathName(), false, false, {}, 0 },
        { "missing", home.getChildFile ("missing.wav").getFullPathName(), false, false, {}, 0 },
        { "empty", "", false, false, {}, 0 },
        { "relative", "two.wav", false, false, {}, 0 },
    };

    for (auto& c : cases)
    {
        scriptCalls.clear();
        auto& wave = makeWave ({ { TreskIds::uiWaveFormSourceChangedCallback, "onSource" } });
        // Only the chosen form is evaluated, so a juce::File is built just for the row with byFile
        // set, whose path is absolute.
        const bool result = c.byFile ? wave.loadFromFile (juce::File (c.path)) : wave.loadFromFile (c.path);

        EXPECT_EQ (result, c.result) << c.name;
        EXPECT_EQ (wave.getCurrentFile(), c.current) << c.name;
        EXPECT_EQ (wave.getComponentText(), c.current.getFullPathName()) << c.name;
        EXPECT_EQ (callsOf ("onSource"), c.calls) << c.name;
        // The script receives the waveform as its address in a 64-bit integer, and the expected
        // value is built in the same way.
        if (c.calls > 0)
            EXPECT_EQ (scriptCalls.back().second[0], juce::var ((juce::int64) (juce::pointer_sized_int) &wave))
                << c.name << ": the waveform is handed over";

        if (c.result)
        {
            ASSERT_TRUE (loaded (wave)) << c.name;
            EXPECT_EQ (wave.getNumChannels(), 2);
            // The file holds 2 * 44100 = 88200 samples, which at that rate is two seconds again.
            EXPECT_NEAR (wave.getTotalLength(), 2.0, 1.0e-9);
            EXPECT_EQ (wave.getComponentMaxValue(), 1.0) << "a sine of amplitude 0.9";
            EXPECT_NE (wave.getHashCode(), 0);
            // This is counted once loading has finished, so a call made for each step of progress
            // would show up as a number above 1.
            EXPECT_EQ (callsOf ("onSource"), 1) << "the thumbnail's progress is no new source";
        }
        else
        {
            EXPECT_EQ (wave.getNumChannels(), 0) << c.name;
        }

        // The component's value does not depend on the load: it is 1 for every row, failed loads
        // included.
        EXPECT_EQ (wave.getComponentValue(), 1.0);
        EXPECT_EQ (wave.getComponentMidiValue(), 1);
    }
}

TEST_F (TreskWaveformTest, CallbackPropertiesBindAndUnbind)
{
    recordCalls ({ "onA", "onB" });
    auto& methods = panel->getLuaManager()->getMethodManager();
    auto* a = methods.getMethod ("onA");
    auto* b = methods.getMethod ("onB");
    auto& wave = makeWave();

    struct Property { const juce::Identifier* id; std::function<TreskLuaMethod*()> bound; };
    const Property properties[] = {
        { &TreskIds::uiWaveFormThumbnailChangedCallback, [&] { return wave.getThumbnailChangedMethod(); } },
        { &TreskIds::uiWaveFormSourceChangedCallback, [&] { return wave.getSourceChangedMethod(); } },
        { &TreskIds::uiWaveFormFilesDroppedCallback, [&] { return wave.getFilesDroppedMethod(); } },
    };

    // The steps build on each other. An empty text keeps whatever was there, so it leaves onA
    // bound after the first step and nothing bound after "-- None". An unknown name unbinds, as it
    // does after onB.
    struct Step { const char* text; TreskLuaMethod* expected; };
    const Step steps[] = { { "onA", a }, { "", a }, { "-- None", nullptr }, { "", nullptr },
                           { "onB", b }, { "noSuchMethod", nullptr }, { "onA", a } };

    for (auto& p : properties)
    {
        EXPECT_EQ (p.bound(), nullptr) << p.id->toString() << " of a new waveform";
        for (auto& s : steps)
        {
            wave.setProperty (*p.id, s.text);
            EXPECT_EQ (p.bound(), s.expected) << p.id->toString() << " after \"" << s.text << "\"";
        }
    }

    // The thumbnail's changes reach their method, with the waveform.
    scriptCalls.clear();
    wave.reset (1, 44100.0, 64);
    ASSERT_TRUE (pumpUntil ([&] { return callsOf ("onA") > 0; }, 3000));
    EXPECT_EQ (scriptCalls.back().second[0], juce::var ((juce::int64) (juce::pointer_sized_int) &wave));
}

//==============================================================================
TEST_F (TreskWaveformTest, DroppingFiles)
{
    const auto wav = writeWav ("drop.wav", 2, 0.5);
    const auto other = writeWav ("other.wav", 1, 0.5);
    auto& lua = *panel->getLuaManager();
    auto& methods = lua.getMethodManager();

    {
        auto& wave = makeWave();
        // Files of any kind are accepted while they are dragged; whether they can be loaded is
        // decided later, at the drop.
        EXPECT_TRUE (wave.isInterestedInFileDrag ({ "anything.txt" }));
        wave.filesDropped ({ wav.getFullPathName(), other.getFullPathName() }, 3, 4);
        EXPECT_EQ (wave.getCurrentFile(), juce::File()) << "two files, no method: nothing";
        wave.filesDropped ({ wav.getFullPathName() }, 3, 4);
        EXPECT_EQ (wave.getCurrentFile(), wav) << "one file, no method: loaded";
        EXPECT_TRUE (loaded (wave));
    }

    // The script's global is the way back to the test: onDrop writes what it received into it and
    // evalLua reads it.
    ASSERT_TRUE (lua.runCode ("dropped = ''"));
    methods.addMethod ({}, "onDrop", "function onDrop (files, x, y)\n"
                                     "  dropped = files:size() .. ' ' .. files:get (0) .. ' ' .. files:get (1) .. ' ' .. x .. ' ' .. y\n"
                                     "end", {}, juce::Uuid(), false);
    methods.addMethod ({}, "onBroken", "function onBroken (files, x, y) error ('broken') end", {}, juce::Uuid(), false);
    ASSERT_TRUE (methods.getMethod ("onDrop")->isValid());

    {
        auto& wave = makeWave ({ { TreskIds::uiWaveFormFilesDroppedCallback, "onDrop" } });
        wave.filesDropped ({ wav.getFullPathName(), other.getFullPathName() }, 12, 34);
        // The files arrive as a list object with size() and get(), counted from 0, followed by the
        // position, so the text ends in "12 34".
        EXPECT_EQ (evalLua (lua, "dropped"), ("2 " + wav.getFullPathName() + " " + other.getFullPathName() + " 12 34").toStdString());
        wave.filesDropped ({ wav.getFullPathName() }, 1, 2);
        EXPECT_EQ (wave.getCurrentFile(), juce::File()) << "the method takes the drop";
    }

    {
        auto& wave = makeWave ({ { TreskIds::uiWaveFormFilesDroppedCallback, "onBroken" } });
        // The first drop runs into the script error and leaves the method bound but invalid. The
        // second drop then tests exactly that state: it must not fall back to loading the single
        // file, as a waveform without a method would.
        wave.filesDropped ({ other.getFullPathName() }, 1, 2);
        ASSERT_FALSE (methods.getMethod ("onBroken")->isValid()) << "the script error disables the method";
        wave.filesDropped ({ wav.getFullPathName() }, 1, 2);
        EXPECT_EQ (wave.getCurrentFile(), juce::File()) << "a disabled method still takes the drop";
        EXPECT_EQ (wave.getNumChannels(), 0);
    }
}

//==============================================================================
TEST_F (TreskWaveformTest, FedBlocks)
{
    recordCalls ({ "onSource" });

    // A row with a warning expects the call to be refused. Its check is null, and it names the
    // state of a new waveform, one channel and no samples.
    struct Case
    {
        const char* name;
        std::function<void (TreskWaveform&)> feed;
        int channels, length;
        std::function<void (const juce::AudioBuffer<float>&)> check;
        const char* warning = nullptr;   // the start of a WARN line
    };

    const auto zeros = [] (int channel, int from, int count)
    {
        // The inner lambda copies the three numbers, because it runs after the call to zeros has
        // returned.
        return [=] (const juce::AudioBuffer<float>& b)
        {
            for (int i = from; i < from + count; ++i)
                ASSERT_EQ (b.getSample (channel, i), 0.0f) << "channel " << channel << " sample " << i;
        };
    };

    // A fractional length is cut, so a reset to 100.7 samples gives 100. The refused length 3.0e9
    // is above 2147483647, the largest int, and NaN is refused both as a length and as a rate.
    const Case cases[] = {
        { "reset", [] (TreskWaveform& w) { EXPECT_TRUE (w.reset (2, 48000.0, 100.7)); },
          2, 100, [&] (const juce::AudioBuffer<float>& b) { zeros (0, 0, 100) (b); zeros (1, 0, 100) (b); } },
        { "two stereo blocks", [] (TreskWaveform& w)
          {
              const auto block = ramp (2, 512);
              w.addBlock (0, block, 0, 512);
              w.addBlock (512, block, 0, 512);
          },
          2, 1024, [] (const juce::AudioBuffer<float>& b)
          {
              EXPECT_EQ (b.getSample (0, 0), 1.0f);
              EXPECT_EQ (b.getSample (0, 512), 1.0f);
              // The last sample of the second block is its sample 511, and on channel 1 that is
              // 1000 + 511 + 1 = 1512.
              EXPECT_EQ (b.getSample (1, 1023), 1512.0f);
          } },
        { "a mono block into a stereo buffer", [] (TreskWaveform& w)
          {
              w.addBlock (0, ramp (2, 512), 0, 512);
              // The buffer keeps its two channels and grows to 512 + 256 = 768 samples. The mono
              // block fills channel 0, and channel 1 gets zeros for that stretch.
              w.addBlock (512, ramp (1, 256), 0, 256);
          },
          2, 768, [&] (const juce::AudioBuffer<float>& b)
          {
              EXPECT_EQ (b.getSample (0, 512), 1.0f);
              EXPECT_EQ (b.getSample (0, 767), 256.0f);
              zeros (1, 512, 256) (b);
          } },
        { "a silent block", [] (TreskWaveform& w)
          {
              w.addBlock (0, ramp (2, 512), 0, 512);
              auto silent = ramp (2, 512);
              silent.clear();
              // Silence still counts as fed: the buffer grows to 1024 samples, and the second half
              // has to read as zeros on both channels.
              w.addBlock (512, silent, 0, 512);
          },
          2, 1024, [&] (const juce::AudioBuffer<float>& b) { zeros (0, 512, 512) (b); zeros (1, 512, 512) (b); } },
        { "a count past the block's end", [] (TreskWaveform& w) { w.addBlock (0, ramp (1, 512), 500, 100); },
          1, 512, [&] (const juce::AudioBuffer<float>& b)
          {
              // From offset 500 only 512 - 500 = 12 samples are left, the values 501 to 512. The
              // buffer still takes the block's full length of 512, so the other 500 samples are
              // zero.
              EXPECT_EQ (samplesOf (b, 0, 0, 13), juce::StringArray ({ "501", "502", "503", "504", "505", "506", "507",
                                                                       "508", "509", "510", "511", "512", "0" }));
              zeros (0, 12, 500) (b);
          } },
        { "a negative count", [] (TreskWaveform& w) { w.addBlock (0, ramp (2, 512), 0, -1); },
          1, 0, nullptr, "TreskWaveform::addBlock" },
        { "an offset beyond the block", [] (TreskWaveform& w) { w.addBlock (0, ramp (2, 512), 600, 10); },
          1, 0, nullptr, "TreskWaveform::addBlock" },
        { "a negative first sample", [] (TreskWaveform& w) { w.addBlock (-512, ramp (2, 512), 0, 512); },
          1, 0, nullptr, "TreskWaveform::addBlock" },
        { "no channels", [] (TreskWaveform& w) { EXPECT_FALSE (w.reset (0, 44100.0, 10)); },
          1, 0, nullptr, "TreskWaveform::reset" },
        { "a negative length", [] (TreskWaveform& w) { EXPECT_FALSE (w.reset (1, 44100.0, -1)); },
          1, 0, nullptr, "TreskWaveform::reset" },
        { "a length beyond an int", [] (TreskWaveform& w) { EXPECT_FALSE (w.reset (1, 44100.0, 3.0e9)); },
          1, 0, nullptr, "TreskWaveform::reset" },
        { "a length that is no number", [] (TreskWaveform& w) { EXPECT_FALSE (w.reset (1, 44100.0, std::nan (""))); },
          1, 0, nullptr, "TreskWaveform::reset" },
        { "a sample rate that is no number", [] (TreskWaveform& w) { EXPECT_FALSE (w.reset (1, std::nan (""), 10)); },
          1, 0, nullptr, "TreskWaveform::reset" },
    };

    for (auto& c : cases)
    {
        // Calls and log lines are emptied for each row, so a warning or call from the row before
        // cannot satisfy this one.
        scriptCalls.clear();
        capture->messages.clear();
        auto& wave = makeWave ({ { TreskIds::uiWaveFormSourceChangedCallback, "onSource" } });
        c.feed (wave);

        auto& buffer = wave.getCurrentAudioBuffer();
        EXPECT_EQ (buffer.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (buffer.getNumSamples(), c.length) << c.name;
        // The checks read samples by index, so they are skipped when the length is wrong; reading
        // past the buffer's end would hide the real failure.
        if (c.check && buffer.getNumSamples() == c.length)
        {
            SCOPED_TRACE (c.name);
            c.check (buffer);
        }

        if (c.warning != nullptr)
        {
            EXPECT_TRUE (warned (c.warning)) << c.name;
            EXPECT_EQ (callsOf ("onSource"), 0) << c.name;
            EXPECT_EQ (wave.getNumChannels(), 0) << c.name << ": the thumbnail is left as it was";
        }
        else if (juce::String (c.name) == "reset")
        {
            EXPECT_EQ (callsOf ("onSource"), 1);
            EXPECT_EQ (wave.getSampleRate(), 48000.0);
            EXPECT_EQ (wave.getNumChannels(), 2);
        }
    }

    // Without a source-changed method reset answers false; a new value of
    // samples per thumbnail sample empties the view and the buffer.
    auto& wave = makeWave();
    EXPECT_FALSE (wave.reset (2, 44100.0, 10));
    wave.addBlock (10, ramp (2, 512), 0, 512);
    // The block starts at sample 10, so the buffer ends at 10 + 512 = 522.
    EXPECT_EQ (wave.getCurrentAudioBuffer().getNumSamples(), 522);
    EXPECT_EQ (wave.getNumChannels(), 2);
    wave.setSourceSamplesPerThumbnailSample (4);
    // The first thumbnail came with the waveform, and the second was made for the new number. What
    // had been fed is gone from both the view and the buffer.
    EXPECT_EQ (wave.getNumThumbnailsMade(), 2);
    EXPECT_EQ (wave.getNumChannels(), 0);
    EXPECT_EQ (wave.getTotalLength(), 0.0);
    EXPECT_EQ (wave.getCurrentAudioBuffer().getNumSamples(), 0);
}

//==============================================================================
TEST_F (TreskWaveformTest, Drawing)
{
    // Without the label the wave has the whole component to itself, and pure red can be told from
    // the grey background by its colour channels.
    auto& wave = makeWave ({ { TreskIds::componentLabelVisible, false }, { TreskIds::uiWaveformColour, "ffff0000" } });
    // The pixel positions and column limits below are worked out for 256 by 128, so another size
    // ends the test here.
    ASSERT_EQ (wave.getBounds().getWidth(), 256);
    ASSERT_EQ (wave.getBounds().getHeight(), 128);

    auto image = snapshot (wave);
    EXPECT_EQ (image.getPixelAt (0, 64), juce::Colour (0xff000000)) << "the outline";
    EXPECT_EQ (image.getPixelAt (128, 0), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (255, 127), juce::Colour (0xff000000));
    // The background runs from white at the top to the grey a0a0a0 at the bottom, both at alpha 79
    // in hex.
    EXPECT_TRUE (nearWaveColour (image.getPixelAt (128, 1), juce::Colour (0x79ffffff))) << image.getPixelAt (128, 1).toString();
    EXPECT_TRUE (nearWaveColour (image.getPixelAt (128, 126), juce::Colour (0x79a0a0a0))) << image.getPixelAt (128, 126).toString();
    // Looks at the pixels inside the one-pixel outline. The alpha may lie 4 to either side of 79
    // in hex, and equal red and blue mean that no wave colour is drawn while nothing is loaded.
    for (int y = 1; y < 127; ++y)
        for (int x = 1; x < 255; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            ASSERT_TRUE (c.getAlpha() >= 0x75 && c.getAlpha() <= 0x7d && c.getRed() == c.getBlue()) << x << "," << y;
        }

    // Sound in the first half second of two: drawn up to the first second
    // it fills the left half, drawn to the end the left quarter.
    ASSERT_TRUE (wave.loadFromFile (writeWav ("half.wav", 2, 2.0, 44100.0, 0.5)));
    ASSERT_TRUE (loaded (wave));

    // The columns where the wave is tall; silence is drawn as a thin line.
    const auto redColumns = [&wave]
    {
        const auto shot = snapshot (wave);
        // Holds the span from the first tall column to just past the last one; gaps between them
        // are included.
        juce::Range<int> columns;
        for (int x = 1; x < 255; ++x)
        {
            // Counts the clearly red pixels of one column. More than 20 of the 126 rows have to be
            // red, which the thin line of silence does not reach.
            int red = 0;
            for (int y = 1; y < 127; ++y)
                if (shot.getPixelAt (x, y).getRed() > 200 && shot.getPixelAt (x, y).getGreen() < 80)
                    ++red;
            // The first column sets the range outright, because joining it to the empty range at 0
            // would pull the start to 0.
            if (red > 20)
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (x + 1);
        }
        return columns;
    };

    auto columns = redColumns();
    // With one second across 256 pixels, half a second of sound ends near column 128. Over the
    // full two seconds it ends near column 64. The limits below leave a few columns for the edge.
    EXPECT_LE (columns.getStart(), 2);
    EXPECT_GE (columns.getEnd(), 120);
    EXPECT_LE (columns.getEnd(), 130);

    // A negative end stands for the end of the source.
    wave.setEnd (-1.0);
    columns = redColumns();
    EXPECT_GE (columns.getEnd(), 56);
    EXPECT_LE (columns.getEnd(), 66);

    // Numbers that are not finite draw as the defaults.
    wave.setVerticalZoomFactor (std::nan (""));
    wave.setStart (std::numeric_limits<double>::infinity());
    // The range from the step before still serves as the reference: neither the NaN zoom nor the
    // infinite start may move the right edge.
    EXPECT_EQ (redColumns().getEnd(), columns.getEnd());
}

//==============================================================================
TEST_F (TreskWaveformTest, MenuItemsAndChoices)
{
    const auto wav = writeWav ("menu.wav", 1, 0.25);
    auto& wave = makeWave();
    const auto wildcard = manager->getAudioFormatManager().getWildcardForAllFormats();

    // The entries are copied because the menu is a temporary that is gone once itemsOf has
    // returned its result.
    struct Item { int id; juce::String text; bool enabled; };
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        juce::String header;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& i = it.getItem();
            if (i.isSectionHeader)
                header = i.text;
            else
                items.push_back ({ i.itemID, i.text, i.isEnabled });
        }
        EXPECT_EQ (header, "Waveform");
        return items;
    };

    auto items = itemsOf (wave.getComponentMenu());
    // The checks below index the list, so a wrong count has to end the test here.
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].id, 4096);
    EXPECT_EQ (items[0].text, "Load from file");
    EXPECT_EQ (items[1].id, 4097);
    EXPECT_EQ (items[1].text, "Edit shape");
    EXPECT_EQ (items[2].id, 4098);
    EXPECT_EQ (items[2].text, "Save to file");
    EXPECT_TRUE (items[0].enabled && items[1].enabled && items[2].enabled);

    // A source of 100000 samples of which none came yet is still loading.
    wave.reset (1, 44100.0, 100000);
    // The menu is built again because it follows the state: the first item keeps its id and
    // changes its text, while the other two are disabled during loading.
    items = itemsOf (wave.getComponentMenu());
    EXPECT_EQ (items[0].text, "Stop loading");
    EXPECT_TRUE (items[0].enabled);
    EXPECT_FALSE (items[1].enabled);
    EXPECT_FALSE (items[2].enabled);
    // The same id 4096 that loads a file now stops the loading, since the waveform goes by its
    // state and not by the id alone.
    wave.handleComponentMenu (4096);
    EXPECT_TRUE (wave.isFullyLoaded());
    EXPECT_EQ (wave.getNumChannels(), 0);
    EXPECT_TRUE (dialogs().records.empty()) << "stopping asks nothing";

    wave.handleComponentMenu (4097);
    auto box = lastOf ("modal");
    EXPECT_EQ (box.title, "WARNING");
    EXPECT_EQ (box.message, "Not implemented yet :(");
    EXPECT_EQ (box.buttons, juce::StringArray ({ "OK" }));

    for (bool native : { true, false })
    {
        manager->getManagerTree().setProperty (TreskIds::treskNativeFileDialogs, native, nullptr);
        // The answer is queued before the command, because the chooser takes it from the list
        // while the command runs. With an empty list the chooser counts as cancelled.
        dialogs().files.push_back (wav);
        wave.handleComponentMenu (4096);
        const auto open = lastOf ("open");
        EXPECT_EQ (open.title, "Load a file");
        EXPECT_EQ (open.patterns, wildcard);
        EXPECT_EQ (open.nativeDialog, native);
        EXPECT_EQ (wave.getCurrentFile(), wav);
        EXPECT_TRUE (loaded (wave));
    }
    EXPECT_EQ (lastOf ("open").initialFile, wav) << "the chooser starts at the current file";

    // No file is queued, so the chooser is cancelled and nothing is written, but its settings are
    // still recorded. The loop left the native setting at false, and the save chooser is native
    // all the same.
    wave.handleComponentMenu (4098);
    const auto save = lastOf ("save");
    EXPECT_EQ (save.title, "Save to an audio file");
    EXPECT_EQ (save.patterns, wildcard);
    EXPECT_TRUE (save.nativeDialog);
    EXPECT_TRUE (save.warnAboutOverwriting);
    EXPECT_EQ (save.initialFile, wav);

    // Cancelled choosers and a dismissed menu change nothing.
    wave.handleComponentMenu (4096);
    // A popup menu answers 0 when it is dismissed without a choice.
    wave.handleComponentMenu (0);
    EXPECT_EQ (wave.getCurrentFile(), wav);
}

TEST_F (TreskWaveformTest, SavingWhatWasFed)
{
    // A null box means that the save must succeed without a message. An empty AudioInfo means that
    // no readable file may exist afterwards.
    struct Case
    {
        const char* name;
        std::function<void (TreskWaveform&)> feed;
        const char* fileName;
        int saves;
        AudioInfo written;   // channels -1: no file
        const char* box;     // the start of the warning's text
        const char* boxEnd = "";
    };

    // Saved files have 32 bits per sample and the rate of the last reset, or 44100 if there was
    // none. A waveform with nothing fed still gives a valid file with one channel and no samples.
    // The mono block in "blocks" does not reduce the two channels, and 300 + 300 samples make 600.
    const Case cases[] = {
        { "reset", [] (TreskWaveform& w) { w.reset (2, 48000.0, 100); }, "reset.wav", 1, { 2, 100, 48000.0, 32 }, nullptr },
        { "nothing fed", [] (TreskWaveform&) {}, "empty.wav", 1, { 1, 0, 44100.0, 32 }, nullptr },
        { "twice", [] (TreskWaveform& w) { w.reset (2, 48000.0, 100); }, "twice.wav", 2, { 2, 100, 48000.0, 32 }, nullptr },
        { "blocks", [] (TreskWaveform& w) { w.addBlock (0, ramp (2, 300), 0, 300); w.addBlock (300, ramp (1, 300), 0, 300); },
          "blocks.wav", 1, { 2, 600, 44100.0, 32 }, nullptr },
        { "no format", [] (TreskWaveform& w) { w.reset (1, 44100.0, 10); }, "sound.xyz", 1, {},
          "Can't find AudioFormat for the file: sound.xyz" },
        { "no 32-bit writer", [] (TreskWaveform& w) { w.reset (2, 44100.0, 10); }, "sound.flac", 1, {},
          "Can't create AudioFormatWriter sampleRate=", ", channels=2, bitsPerSample=32, qualityIndex=0" },
        { "no folder", [] (TreskWaveform& w) { w.reset (1, 44100.0, 10); }, "nowhere/sound.wav", 1, {},
          "Can't write the audio file: " },
    };

    for (auto& c : cases)
    {
        dialogs().records.clear();
        auto& wave = makeWave();
        c.feed (wave);
        const auto target = home.getChildFile (c.fileName);

        for (int i = 0; i < c.saves; ++i)
        {
            // Each save uses up one queued file, so the row "twice" queues the same target again
            // and writes over its own first result.
            dialogs().files.push_back (target);
            wave.handleComponentMenu (4098);
        }

        EXPECT_EQ (readAudio (target), c.written) << c.name;
        const auto box = lastOf ("modal");
        if (c.box == nullptr)
        {
            EXPECT_EQ (box.kind, "") << c.name << ": " << box.message;
        }
        else
        {
            EXPECT_EQ (box.title, "WARNING") << c.name;
            EXPECT_TRUE (box.message.startsWith (c.box)) << c.name << ": " << box.message;
            // The rate in the middle of the FLAC message is left unchecked. For the other rows
            // boxEnd is empty, which fits any message.
            EXPECT_TRUE (box.message.endsWith (c.boxEnd)) << c.name << ": " << box.message;
            if (juce::String (c.name) == "no folder")
                EXPECT_EQ (box.message, "Can't write the audio file: " + target.getFullPathName());

            // Without dialogs the panel shows nothing.
            panel->setProperty (TreskIds::panelShowDialogs, false);
            // The box from the first save has to go from the records, or lastOf would find it and
            // the check for no box would fail.
            dialogs().records.clear();
            dialogs().files.push_back (target);
            wave.handleComponentMenu (4098);
            EXPECT_EQ (lastOf ("modal").kind, "") << c.name;
            // All rows share one panel, so its dialogs are switched on again for the next row.
            panel->setProperty (TreskIds::panelShowDialogs, true);
        }
    }
}

TEST_F (TreskWaveformTest, AFailedSaveKeepsTheOldFile)
{
    const auto target = writeWav ("kept.wav", 1, 0.1);
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    auto& wave = makeWave();
    // Two channels of 4000 samples at 4 bytes each are 32000 bytes, so a limit of 1000 bytes makes
    // the write fail partway and not at its end.
    wave.reset (2, 48000.0, 4000);

    {
        // The failing writer stands in for the real one just within this block; the files are
        // examined after it has gone.
        TreskFailingFileWriter::Scope writer;
        writer->failAfterBytes = 1000;
        dialogs().files.push_back (target);
        wave.handleComponentMenu (4098);
        // Shows that the save went through the failing writer, so the error box below comes from a
        // broken write and not from an earlier refusal.
        EXPECT_GT (writer->writeCalls, 0);
    }

    EXPECT_EQ (lastOf ("modal").message, "Can't write the audio file: " + target.getFullPathName());
    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the old file, byte for byte";
    EXPECT_FALSE (TreskFiles::temporaryFileFor (target).exists());
    // Two counts are needed to find leftovers: this one sees visible files and folders whose names
    // start like the target, and the next one sees names that start with a dot.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "kept*"), 1);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0)
        << "no temporary file left";
}

//==============================================================================
TEST_F (TreskWaveformTest, PlayedRightPressShowsTheMenuThroughTheCanvas)
{
    auto& wave = makeWave();
    auto& canvas = *editor->getCanvas();
    // The menu is expected from a right press while the panel is being played, so edit mode must
    // be off.
    ASSERT_FALSE ((bool) editor->getProperty (TreskIds::uiPanelEditMode));

    // The answer is queued first, because the menu takes it as soon as the press opens it; 4097 is
    // "Edit shape", which shows a box that can be checked.
    dialogs().answers.push_back (4097);
    const auto at = juce::Point<float> (20.0f, 40.0f);
    canvas.mouseDown (treskMouseEvent (wave, at, 1, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    canvas.mouseUp (treskMouseEvent (wave, at, 1, {}));
    emptyMessageQueue();   // the choice runs once the press has returned

    const auto menu = lastOf ("menu");
    // The section header is recorded along with the choices, so it comes first in this list.
    EXPECT_EQ (menu.menuItems, juce::StringArray ({ "Waveform", "Load from file", "Edit shape", "Save to file" }));
    EXPECT_EQ (lastOf ("modal").message, "Not implemented yet :(") << "the choice reached the widget";
}

//==============================================================================
TEST_F (TreskWaveformTest, RestoredOnceFromAFullTree)
{
    auto& fresh = makeWave();
    const auto before = fresh.getObjectTree().createCopy();
    // The tree was copied before the modulator lets go of its component, and fresh is not used
    // after this line.
    modulator->setComponent (nullptr);

    auto saved = before.createCopy();
    saved.setProperty (TreskIds::uiWaveformColour, "ff102030", nullptr);
    saved.setProperty (TreskIds::uiWaveformBackgroundColour1, "ff405060", nullptr);
    saved.setProperty (TreskIds::uiWaveformBackgroundColour2, "ff708090", nullptr);
    saved.setProperty (TreskIds::uiWaveformOutlineColour, "ffa0b0c0", nullptr);
    saved.setProperty (TreskIds::uiWaveformOutlineThickness, 3, nullptr);
    saved.setProperty (TreskIds::uiWaveformSourceSamplesPerThumbnailSample, 8, nullptr);
    saved.setProperty (TreskIds::uiWaveFormVeritcalZoomFactor, 2.5, nullptr);
    saved.setProperty (TreskIds::uiWaveFormDrawSecondsStart, 0.5, nullptr);
    saved.setProperty (TreskIds::uiWaveFormDrawSecondsEnd, 4.0, nullptr);
    saved.setProperty (TreskIds::uiWaveFormThumbnailChangedCallback, "onThumb", nullptr);
    saved.setProperty (TreskIds::uiWaveFormSourceChangedCallback, "onSource", nullptr);
    saved.setProperty (TreskIds::uiWaveFormFilesDroppedCallback, "onDrop", nullptr);
    for (int i = 0; i < saved.getNumProperties(); ++i)
    {
        // This guards the list above: a waveform property that was not given a new value fails
        // here, so one added later cannot be left out of the restore unnoticed. Case is ignored
        // because the identifiers are spelt both uiWaveform and uiWaveForm.
        const auto id = saved.getPropertyName (i);
        if (id.toString().startsWithIgnoreCase ("uiWaveform"))
            ASSERT_NE (saved.getProperty (id), before.getProperty (id)) << id.toString();
    }

    // The three methods have to exist before the restore, since the saved names are bound while
    // the widget is made.
    recordCalls ({ "onThumb", "onSource", "onDrop" });
    // The history is emptied and the panel marked as saved right before the restore, so the last
    // two checks cover the restore and the feeding after it, and nothing earlier.
    undo().clearUndoHistory();
    markSaved();

    auto& wave = dynamic_cast<TreskWaveform&> (makeWidgetFromTree (saved));
    EXPECT_EQ (wave.getNumThumbnailsMade(), 1) << "the thumbnail is made once, with the saved number";
    EXPECT_NE (wave.getThumbnailChangedMethod(), nullptr);
    EXPECT_NE (wave.getSourceChangedMethod(), nullptr);
    EXPECT_NE (wave.getFilesDroppedMethod(), nullptr);
    EXPECT_TRUE (scriptCalls.empty()) << "a restore calls no script";

    // Eight source samples per thumbnail sample: the thumbnail rounds the
    // fed length up to whole thumbnail samples.
    wave.reset (1, 1000.0, 0);
    wave.addBlock (0, ramp (1, 4), 0, 4);
    // Four samples fill half of one thumbnail sample of 8, and it counts as a whole one, hence 8.
    EXPECT_EQ (wave.getNumSamplesFinished(), 8);

    EXPECT_TRUE (undoHistoryIsEmpty());
    EXPECT_FALSE (panel->hasChangesToSave());
}
