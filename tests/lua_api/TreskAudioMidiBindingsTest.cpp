// The audio and MIDI classes in real Lua on a loaded panel over the loopback
// ports, with WAV files written here in the test's fresh temporary home
// (under AddressSanitizer: what a script keeps never outlives what it reads).

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"
#include "TreskWavFiles.h"

#include "modulators/TreskPanelMIDISnapshot.h"
#include "panel/TreskPanelResourceManager.h"
#include "widgets/TreskWaveform.h"

#include <cstring>

namespace
{
    using Buffer = juce::AudioBuffer<float>;

    // Helpers for scripts about audio, put on top of whichever fixture is given, so the plain
    // bindings tests and the widget tests share them. The base depends on the template parameter,
    // so its members must be reached through this->; without it the compiler would not look for
    // them there.
    template <class Fixture>
    class TreskAudioScripts : public Fixture
    {
    protected:
        void expectAll (const std::vector<TreskScriptCase>& cases)
        {
            // The lambda hands over the fixture's eval as a plain function from expression to
            // text, so the shared case runner needs to know nothing of the fixture.
            expectScriptCases ([this] (const std::string& e) { return this->eval (e); }, cases);
        }

        /** Each expression must fail with exactly this message. */
        void expectErrors (const std::vector<TreskScriptCase>& cases)
        {
            // The cases hold the message without the "error: " that eval puts in front. The whole
            // text is compared, so the function's name and the number in brackets count too.
            for (auto& c : cases)
                EXPECT_EQ (this->eval (c.expression), "error: " + c.result) << c.expression;
        }

        // The first pass runs finalizers, and what those objects still held may become free only
        // in the second. A failed ASSERT leaves just this helper, not the calling test.
        void collect() { ASSERT_TRUE (this->run ("collectgarbage() collectgarbage()")); }

        /** A stereo WAV of 1000 samples at 44100: a ramp on the left, a
            constant on the right; its path in the global `path`. */
        juce::File stereoWav (const char* name = "stereo.wav")
        {
            // The ramp runs from -0.5 to -0.5 + 999 * 0.001 = 0.499. With the right side constant
            // at 0.25, a sample's value tells both its channel and, on the left, its position.
            const auto file = writeWavFile (this->home.getChildFile (name), { rampOf (1000, -0.5f, 0.001f),
                                                                              std::vector<float> (1000, 0.25f) });
            // The path goes unescaped into a quoted Lua string, so it must hold no single quote or
            // backslash. The check is an EXPECT because ASSERT cannot be used in a function that
            // returns a value.
            EXPECT_TRUE (this->run ("path = '" + file.getFullPathName().toStdString() + "'"));
            return file;
        }

        // A file that no audio format can open, for the refusals. Its path has a global of its
        // own, textPath, so a test can use it beside the WAV file in path.
        juce::File textFile()
        {
            const auto file = this->home.getChildFile ("notes.txt");
            EXPECT_TRUE (file.replaceWithText ("not audio at all, just text"));
            EXPECT_TRUE (this->run ("textPath = '" + file.getFullPathName().toStdString() + "'"));
            return file;
        }

        /** A panel resource of the file, under that name. */
        void addResource (const juce::File& file, const juce::String& name)
        {
            ASSERT_TRUE (this->panel->getResourceManager().addResource (file, name).wasOk());
        }

        // The C++ object behind a Lua global, not a copy: samples set through the reference are
        // what the script reads next, and the other way round. The global must already hold a
        // sample buffer and keep holding it while the reference is in use.
        Buffer& buffer (const char* global)
        {
            auto* b = this->template global<Buffer> (global);
            EXPECT_NE (b, nullptr) << global;
            return *b;
        }

        static int openFiles()
        {
            // Linux lists one entry here for each open descriptor of the process. The listing
            // needs a descriptor itself, so a single count means little; compare two counts taken
            // the same way.
            return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        }
    };

    using TreskAudioBindingsTest = TreskAudioScripts<TreskScriptBindingsTest>;
    using TreskWaveformScriptTest = TreskAudioScripts<TreskWidgetBindingsTest>;
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, NamesAreRegisteredAsScriptsKnowThem)
{
    // Scripts depend on these exact names and values: the class answers to AudtioThumbnailCache,
    // while AudioThumbnailCache stays nil. The joined digits check each constant in turn; the mmc
    // values run from 1 to 7, and then mmc_pause is 9.
    expectAll ({
        { "AudioThumbnailCache",                                        "nil" },
        { "class_info(AudtioThumbnailCache(4)).name",                   "AudtioThumbnailCache" },
        { "class_info(atc).name",                                       "AudtioThumbnailCache" },
        { "class_info(AudioFormatManager()).name",                      "AudioFormatManager" },
        { "MidiMessage.mmc_stop .. MidiMessage.mmc_play .. MidiMessage.mmc_deferredplay .. MidiMessage.mmc_fastforward "
          ".. MidiMessage.mmc_rewind .. MidiMessage.mmc_recordStart .. MidiMessage.mmc_recordStop .. MidiMessage.mmc_pause",
          "12345679" },
        { "MidiMessage.fps24 .. MidiMessage.fps25 .. MidiMessage.fps30drop .. MidiMessage.fps30", "0123" },
    });

    // The cache's thumbnails, streams out and thread have no script class.
    for (auto* code : { "atc:loadThumb(nil, 1)", "atc:storeThumb(nil, 1)", "atc:writeToStream(nil)" })
        EXPECT_TRUE (isScriptError (eval (code), "No matching overload")) << code;
    // Here the arguments do match and it is the returned object that has no script class, hence a
    // different message from the one above.
    EXPECT_TRUE (isScriptError (eval ("atc:getTimeSliceThread()"), "Trying to use unregistered class"));
    // 2^70 does not fit a 64-bit integer, so this shows that such a hash is taken without an
    // error. 'kept' is returned only if no call before it raised one.
    EXPECT_EQ (eval ("(function() local c = AudtioThumbnailCache(4) c:removeThumb(2^70) c:clear() return 'kept' end)()"), "kept");

    for (auto* name : { "int64", "JAudioFormatManager", "SmpteTimecodeType", "AudioFormatReader", "AudioFormatWriter",
                        "AudioFormat" })
    {
        // The name has to exist as a class object, which Lua calls userdata, before the failing
        // constructor below says anything: a missing name would give an error too, but another
        // one.
        EXPECT_EQ (eval ("type(" + std::string (name) + ")"), "userdata") << name;
        EXPECT_TRUE (isScriptError (eval (std::string (name) + "()"), std::string (name) + ": no constructor")) << name;
    }
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, MidiMessagesAreMadeFromCheckedNumbersAndBlocks)
{
    // cc holds the bytes of controller 7 with value 0x40 = 64 on channel 1, and two holds bytes
    // for a system exclusive body. Both keep only the getData() result of a block that has no name
    // of its own, so that data must stay readable without it. refused() reports the error together
    // with the channel and kind of the message afterwards, which shows that a refused change
    // leaves the message as it was.
    ASSERT_TRUE (run ("cc = MemoryBlock.fromLuaTable({0xB0, 0x07, 0x40}):getData() "
                      "two = MemoryBlock.fromLuaTable({0x01, 0x02}):getData() "
                      "function described(m) return m:getChannel() .. ' ' .. m:getControllerNumber() .. ' ' "
                      "  .. m:getControllerValue() .. ' ' .. m:getRawDataSize() end "
                      "function refused(m, channel) local ok, e = pcall(m.setChannel, m, channel) "
                      "  return e .. '|' .. m:getChannel() .. '|' .. tostring(m:isController()) end"));

    // Channels count from 1 to 16, so 0 and 17 are the nearest refusals. An empty system exclusive
    // message still has 2 raw bytes, its start and end marks. In the text events the second gives
    // its length as 0x7F = 127 with one byte present and yields just "a"; the third holds only
    // 0xE0, the start of a longer UTF-8 character, and yields an empty string.
    expectAll ({
        { "described(MidiMessage.controllerEvent(1, 7, 100))",                             "1 7 100 3" },
        { "MidiMessage.programChange(16, 5):getChannel()",                                 "16" },
        { "MidiMessage.programChange(16, 5):getProgramChangeNumber()",                     "5" },
        { "MidiMessage.noteOn(1, 60, 100):getVelocity()",                                  "100" },
        { "MidiMessage.noteOff(2, 60, 0):isNoteOff(true)",                                 "true" },
        { "refused(MidiMessage.controllerEvent(1, 7, 100), 0)",
          "MidiMessage:setChannel: channel out of range (0)|1|true" },
        { "refused(MidiMessage.controllerEvent(1, 7, 100), 17)",
          "MidiMessage:setChannel: channel out of range (17)|1|true" },
        { "MidiMessage.controllerEvent(1, 7, 100):getSysExData()",                         "nil" },
        { "MidiMessage.createSysExMessage(two, 2):getSysExDataSize()",                     "2" },
        { "MidiMessage.createSysExMessage(nil, 0):getRawDataSize()",                       "2" },
        { "described(MidiMessage(cc, 3, 0))",                                              "1 7 64 3" },
        { "MidiMessage(cc, 3, 0, 0, 0):getControllerValue()",                              "64" },
        { "MidiMessage(cc, 3, 0, 0xB0, 0):isController()",                                 "true" },
        { "MidiMessage.getMidiNoteName(60, true, true, 3)",                                "C3" },
        { "MidiMessage.getControllerName(3)",                                              "nil" },
        { "MidiMessage.getControllerName(7)",                                              "Volume (coarse)" },
        { "MidiMessage.getMidiNoteInHertz(69, 440)",                                       "440" },
        { "MidiMessage.timeSignatureMetaEvent(3, 4):isTimeSignatureMetaEvent()",          "true" },

        // Text meta events are read within the message, whatever their length says.
        { "MidiMessage(MemoryBlock.fromLuaTable({0xFF, 1, 3, 97, 98, 99}):getData(), 6, 0):getTextFromTextMetaEvent()", "abc" },
        { "MidiMessage(MemoryBlock.fromLuaTable({0xFF, 1, 0x7F, 97}):getData(), 4, 0):getTextFromTextMetaEvent()", "a" },
        { "#MidiMessage(MemoryBlock.fromLuaTable({0xFF, 1, 1, 0xE0}):getData(), 4, 0):getTextFromTextMetaEvent()", "0" },
        { "MidiMessage.controllerEvent(1, 7, 100):getTextFromTextMetaEvent()",            "" },
    });

    // cc has 3 bytes, so a size of 9 is too many, and a size of 0 is refused as well because a
    // message needs at least one byte. With nil as the data even a size of 1 is too many. -2^31
    // and 2^31 - 1 still fit an int, so they get through the conversion and must be stopped by the
    // range check. A time signature stores its denominator as a power of two, and no int power of
    // two reaches 2^31 - 1.
    expectErrors ({
        { "MidiMessage.noteOn(1, 60, 300)",                 "MidiMessage:noteOn: argument 3 out of range (300)" },
        { "MidiMessage.noteOff(0, 60, 1)",                  "MidiMessage:noteOff: channel out of range (0)" },
        { "MidiMessage(nil, 3, 0)",                         "MidiMessage:MidiMessage: size out of range (3)" },
        { "MidiMessage(cc, 9, 0)",                          "MidiMessage:MidiMessage: size out of range (9)" },
        { "MidiMessage(cc, 0, 0)",                          "MidiMessage:MidiMessage: size out of range (0)" },
        { "MidiMessage(nil, 1, 0, 0xB0, 0)",                "MidiMessage:MidiMessage: size out of range (1)" },
        { "MidiMessage.createSysExMessage(two, -1)",        "MidiMessage:createSysExMessage: size out of range (-1)" },
        { "MidiMessage.createSysExMessage(two, 3)",         "MidiMessage:createSysExMessage: size out of range (3)" },
        { "MidiMessage.allNotesOff(-2^31)",                 "MidiMessage:allNotesOff: channel out of range (-2147483648)" },
        { "MidiMessage.getMidiNoteInHertz(-2^31, 440)",     "MidiMessage:getMidiNoteInHertz: note out of range (-2147483648)" },
        { "MidiMessage.timeSignatureMetaEvent(4, 2^31 - 1)",
          "MidiMessage:timeSignatureMetaEvent: denominator out of range (2147483647)" },
    });

    // Out references and raw bytes have no script class.
    for (auto* code : { "MidiMessage.timeSignatureMetaEvent(3, 4):getTimeSignatureInfo(1, 2)",
                        "MidiMessage.readVariableLengthVal(nil, 0)" })
        EXPECT_TRUE (isScriptError (eval (code), "No matching overload")) << code;

    // Both calls find their overload; it is the raw byte pointer they return that a script cannot
    // hold.
    for (auto* code : { "MidiMessage.controllerEvent(1, 7, 100):getRawData()",
                        "MidiMessage.createSysExMessage(two, 2):getSysExData()" })
        EXPECT_TRUE (isScriptError (eval (code), "Trying to use unregistered class")) << code;
}

TEST_F (TreskAudioBindingsTest, NoteVelocitiesAreWholeBytesOrFractions)
{
    // A whole number is the 8-bit velocity, any other number the framework's
    // float one (0 to 1, times 127, rounded).
    struct Note { const char* call; const char* bytes; };
    // Lua 5.1 has one number type, so 1.0 is the whole number 1 and gives velocity 01, not full
    // velocity. Fractions are scaled: 0.5 * 127 = 63.5 becomes 64 = 0x40, 0.25 gives 31.75 and so
    // 0x20, 0.99 gives 125.73 and so 0x7e. Values outside 0 to 1 end at 00 or 7f, and the whole
    // number 200 is cut to 7f. The first byte holds the channel less one, so channel 2 starts with
    // 91 and channel 16 with 8f.
    const Note notes[] =
    {
        { "noteOn(1, 60, 100)",   "903c64" },
        { "noteOn(1, 60, 0.5)",   "903c40" },
        { "noteOn(1, 60, 1.0)",   "903c01" },
        { "noteOn(2, 61, 0.25)",  "913d20" },
        { "noteOn(1, 60, 1e-9)",  "903c00" },
        { "noteOn(1, 60, 1.5)",   "903c7f" },
        { "noteOn(1, 60, -0.5)",  "903c00" },
        { "noteOn(1, 60, 200)",   "903c7f" },
        { "noteOff(1, 60, 0.5)",  "803c40" },
        { "noteOff(16, 1, 64)",   "8f0140" },
        { "noteOff(1, 60, 0.99)", "803c7e" },
    };

    for (auto& n : notes)
    {
        // This must be fatal: a failed call would leave the previous note's message in m, and the
        // bytes compared below would be that one's.
        ASSERT_TRUE (run (std::string ("m = MidiMessage.") + n.call)) << n.call << ": " << lua->getLastError();
        auto* m = global<juce::MidiMessage> ("m");
        ASSERT_NE (m, nullptr) << n.call;
        // A group size of 0 writes the hex digits without spaces, the form used in the table.
        EXPECT_EQ (juce::String::toHexString (m->getRawData(), m->getRawDataSize(), 0), n.bytes) << n.call;
    }

    // These are refused, not cut to the limit as 200 and 1.5 are: 256 and -1 are whole numbers
    // that no byte can hold, and 1/0 is infinite.
    expectErrors ({
        { "MidiMessage.noteOn(1, 60, 256)",      "MidiMessage:noteOn: argument 3 out of range (256)" },
        { "MidiMessage.noteOff(1, 60, -1)",      "MidiMessage:noteOff: argument 3 out of range (-1)" },
        { "MidiMessage.noteOn(1, 60, 1/0)",      "MidiMessage:noteOn: argument 3 out of range (inf)" },
    });
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, MidiBuffersKeepTheirEventsInOrder)
{
    // Each controller event carries its own position as its value, so an event that was moved can
    // still be traced to where it came from. other starts with one event at 0 and one at 5, to
    // meet the event b has at 5.
    ASSERT_TRUE (run ("b = MidiBuffer() "
                      "for _, t in ipairs({0, 5, 9}) do b:addEvent(MidiMessage.controllerEvent(1, 7, t), t) end "
                      "other = MidiBuffer(MidiMessage(0xC0, 5, 0)) other:addEvent(MidiMessage(0xC0, 6, 0), 5)"));

    // The changes are made to copies, so b keeps its three events for the steps below. clear(0, 6)
    // covers positions 0 to 5 and leaves only the event at 9. After the swap x is empty and y has
    // all three, hence "03".
    expectAll ({
        { "b:getNumEvents() .. ' ' .. b:getFirstEventTime() .. ' ' .. b:getLastEventTime()", "3 0 9" },
        { "(function() local c = MidiBuffer(b) c:clear(0, 6) return c:getNumEvents() end)()", "1" },
        { "(function() local c = MidiBuffer(b) c:clear() return tostring(c:isEmpty()) end)()", "true" },
        { "(function() local x, y = MidiBuffer(b), MidiBuffer() x:swapWith(y) return x:getNumEvents() .. y:getNumEvents() end)()",
          "03" },
    });

    // Added events go behind this buffer's events at the same time, moved by the delta.
    ASSERT_TRUE (run ("other:addEvents(b, 1, 8, 0) other:addEvents(b, 9, -1, 1)"));
    // Read from the C++ side, because a script has no way to step through the events: getNextEvent
    // cannot be called from Lua, as shown further down.
    std::vector<std::pair<int, juce::String>> events;
    for (const auto e : *global<juce::MidiBuffer> ("other"))
        events.emplace_back (e.samplePosition, juce::String::toHexString (e.data, e.numBytes, 0));

    // Start 1 with 8 samples covers positions 1 to 8 and takes only the event at 5, which lands
    // behind c006. Start 9 with a count of -1 has no end, takes the event at 9 and moves it by 1
    // to 10.
    EXPECT_EQ (events, (std::vector<std::pair<int, juce::String>> { { 0, "c005" }, { 5, "c006" }, { 5, "b00705" },
                                                                   { 10, "b00709" } }));

    // A buffer adds its own events.
    ASSERT_TRUE (run ("b:addEvents(b, 0, -1, 100)"));
    // The three events at 0, 5 and 9 come back at 100, 105 and 109. Reading the buffer while it
    // grew would take up events that had just been added, so the total of 6 matters as much as the
    // last time.
    EXPECT_EQ (eval ("b:getNumEvents() .. ' ' .. b:getLastEventTime()"), "6 109");

    // An iterator reads a copy of the events: it outlives its buffer.
    ASSERT_TRUE (run ("it = MidiBufferIterator(MidiBuffer(MidiMessage.controllerEvent(1, 7, 1)))"));
    // The buffer was a temporary with no name, so this collection may free it while the iterator
    // stays in a global.
    collect();
    EXPECT_EQ (eval ("(function() it:setNextSamplePosition(0) return 'read' end)()"), "read");
    // The position is an out reference in C++, which a Lua number cannot stand for.
    EXPECT_TRUE (isScriptError (eval ("MidiBufferIterator(b):getNextEvent(MidiMessage(), 0)"), "No matching overload"));

    // The largest int is refused as an event position, and as a delta it would overflow when added
    // to a position such as 109. Numbers are printed in full, so 3e8 appears as 300000000.
    expectErrors ({
        { "b:ensureSize(3e8)",                                     "MidiBuffer:ensureSize: size out of range (300000000)" },
        { "b:ensureSize(-1)",                                      "MidiBuffer:ensureSize: size out of range (-1)" },
        { "b:addEvent(MidiMessage(0xC0, 1, 0), 2^31 - 1)",         "MidiBuffer:addEvent: position out of range (2147483647)" },
        { "b:addEvents(b, 0, -1, 2^31 - 1)",                       "MidiBuffer:addEvents: delta out of range (2147483647)" },
    });
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, SampleBufferRangesAreCheckedAgainstTheBuffer)
{
    // Both buffers have the same shape, so a refusal below comes from the arguments and not from a
    // difference between the two.
    ASSERT_TRUE (run ("b = AudioSampleBuffer(2, 8) other = AudioSampleBuffer(2, 8)"));
    auto& b = buffer ("b");
    ASSERT_EQ (b.getNumChannels(), 2);
    ASSERT_EQ (b.getNumSamples(), 8);
    EXPECT_EQ (b.getMagnitude (0, 8), 0.0f);   // a new buffer holds silence

    // The values run from 1/16 to 16/16, all different and none zero, so a stray clear, gain or
    // copy would show. Sixteenths and their halves are exact in a float, which allows comparing
    // with EXPECT_EQ.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            b.setSample (c, i, (float) (c * 8 + i + 1) / 16.0f);
    // A copy with its own samples; b refers to the script's buffer and changes along with it.
    const Buffer before (b);

    // A range must fit from its start: clear(0, 4, 8) would end at 12 and addFrom at 7 with 2
    // samples at 9, both past 8. The source is checked the same way, so copying 4 samples from 6
    // is refused although they would fit the target. Shorter calls are forms without a channel:
    // applyGain(0, 9, 0.5) is start 0 and count 9. A nil source has no samples, so a count above 0
    // is too many.
    expectErrors ({
        { "b:clear(2, 0, 1)",                          "AudioSampleBuffer:clear: channel out of range (2)" },
        { "b:clear(0, 4, 8)",                          "AudioSampleBuffer:clear: count out of range (8)" },
        { "b:clear(9, 0)",                             "AudioSampleBuffer:clear: start out of range (9)" },
        { "b:applyGain(0, -1, 2, 0.5)",                "AudioSampleBuffer:applyGain: start out of range (-1)" },
        { "b:applyGain(0, 9, 0.5)",                    "AudioSampleBuffer:applyGain: count out of range (9)" },
        { "b:copyFrom(0, 0, other, 3, 0, 4)",          "AudioSampleBuffer:copyFrom: source channel out of range (3)" },
        { "b:copyFrom(0, 0, other, 0, 6, 4)",          "AudioSampleBuffer:copyFrom: count out of range (4)" },
        { "b:addFrom(0, 7, other, 0, 0, 2, 1)",        "AudioSampleBuffer:addFrom: count out of range (2)" },
        { "b:getMagnitude(5, 0, 1)",                   "AudioSampleBuffer:getMagnitude: channel out of range (5)" },
        { "b:getRMSLevel(-1, 0, 1)",                   "AudioSampleBuffer:getRMSLevel: channel out of range (-1)" },
        { "b:setSize(-1, 8, false, false, false)",     "AudioSampleBuffer:setSize: channels out of range (-1)" },
        { "b:setSize(2, 1e9, true, false, false)",     "AudioSampleBuffer:setSize: samples out of range (1000000000)" },
        { "AudioSampleBuffer(2, 1e9)",                 "AudioSampleBuffer:AudioSampleBuffer: samples out of range (1000000000)" },
        { "AudioSampleBuffer(2, -8)",                  "AudioSampleBuffer:AudioSampleBuffer: samples out of range (-8)" },
        { "AudioSampleBuffer(nil, 2, 8)",              "AudioSampleBuffer:AudioSampleBuffer: channels out of range (2)" },
        { "AudioSampleBuffer(nil, 1, 0, 8)",           "AudioSampleBuffer:AudioSampleBuffer: channels out of range (1)" },
        { "b:addFrom(0, 0, nil, 4, 1)",                "AudioSampleBuffer:addFrom: count out of range (4)" },
        { "b:copyFrom(1, 0, nil, 1)",                  "AudioSampleBuffer:copyFrom: count out of range (1)" },
        { "b:copyFromWithRamp(1, 0, nil, 8, 0, 1)",    "AudioSampleBuffer:copyFromWithRamp: count out of range (8)" },
    });

    // None of the refused calls may have written anything, so the ranges have to be checked before
    // the first sample is touched.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (b.getSample (c, i), before.getSample (c, i)) << c << ":" << i;

    // The arguments are fine here; the returned ranges and pointer arrays are what scripts have no
    // class for.
    for (auto* code : { "b:findMinMax(0, 0, 8)", "b:getArrayOfChannels()", "b:getArrayOfWritePointers()" })
        EXPECT_TRUE (isScriptError (eval (code), "Trying to use unregistered class")) << code;

    // A nil source with no samples, and an empty buffer over no data, are nothing.
    expectAll ({
        { "(function() b:addFrom(0, 8, nil, 0, 1) return 'nothing' end)()", "nothing" },
        { "AudioSampleBuffer(nil, 0, 8):getNumChannels()",       "0" },
    });

    ASSERT_TRUE (run ("b:applyGain(0, 0, 8, 0.5)"));
    for (int i = 0; i < 8; ++i)
    {
        // The first argument is the channel, so the gain halves channel 0 and must leave channel 1
        // alone.
        EXPECT_EQ (b.getSample (0, i), before.getSample (0, i) * 0.5f);
        EXPECT_EQ (b.getSample (1, i), before.getSample (1, i));
    }

    // Copies within one buffer read their source before writing over it.
    ASSERT_TRUE (run ("b:copyFrom(1, 1, b, 1, 0, 7) b:addFrom(0, 0, b, 0, 1, 7, 1)"));
    // Samples 0 to 6 move to 1 to 7 of the same channel. Copying one by one from the front would
    // overwrite each sample before it was read and spread sample 0 over the whole channel.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ (b.getSample (1, i), before.getSample (1, i - 1)) << i;
    // Sample 0 gains its right neighbour, both already halved: 1/32 + 2/32 = 3/32.
    EXPECT_EQ (b.getSample (0, 0), before.getSample (0, 0) * 0.5f + before.getSample (0, 1) * 0.5f);

    // With the same value everywhere the RMS level and the peak are both 0.5, so the expected
    // texts need no rounding.
    ASSERT_TRUE (run ("c = AudioSampleBuffer(1, 100)"));
    auto& constant = buffer ("c");
    for (int i = 0; i < 100; ++i)
        constant.setSample (0, i, 0.5f);
    // The resize keeps the old content and clears the added space: channel 0 still has a level of
    // 0.5 over its first 50 samples, and the new channel 1 is silent.
    expectAll ({
        { "c:getRMSLevel(0, 0, 100)",   "0.5" },
        { "c:getMagnitude(0, 100)",     "0.5" },
        { "(function() c:setSize(2, 50, true, true, false) return c:getNumChannels() .. ' ' .. c:getNumSamples() .. ' ' "
          ".. c:getRMSLevel(0, 0, 50) .. ' ' .. c:getRMSLevel(1, 0, 50) end)()", "2 50 0.5 0" },
    });
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, ReadersDescribeTheirFilesAndReadWhatFits)
{
    stereoWav();
    textFile();

    // Two readers of one file, kept in globals so that both exist at once when their addresses are
    // compared below.
    ASSERT_TRUE (run ("r = afm:createReaderFor(File(path)) again = afm:createReaderFor(File(path))"));
    // Text that is no audio gives nil and not an error, so a script can test for it. A new manager
    // knows no formats until registerBasicFormats is called, and its getters then return nil. An
    // index outside the list, -1 or 99, gives nil as well.
    expectAll ({
        { "r.sampleRate .. ' ' .. r.numChannels .. ' ' .. r.lengthInSamples .. ' ' .. r.bitsPerSample", "44100 2 1000 16" },
        { "r:getFormatName()",                                            "WAV file" },
        { "tostring(r.usesFloatingPointData)",                            "false" },
        { "class_info(r.metadataValues).name",                            "StringPairArray" },
        { "again.numChannels",                                            "2" },
        { "afm:createReaderFor(File(textPath))",                          "nil" },
        { "(function() local m = AudioFormatManager() return m:getNumKnownFormats() .. ' ' .. tostring(m:getKnownFormat(0)) "
          ".. ' ' .. tostring(m:getDefaultFormat()) end)()",             "0 nil nil" },
        { "(function() local m = AudioFormatManager() m:registerBasicFormats() "
          "return tostring(m:getNumKnownFormats() > 0) .. ' ' .. m:getDefaultFormat():getFormatName() end)()", "true WAV file" },
        { "afm:findFormatForFileExtension('.wav'):canDoStereo()",         "true" },
        { "tostring(afm:getKnownFormat(-1)) .. tostring(afm:getKnownFormat(99))", "nilnil" },
    });
    // Each call on a file makes a reader of its own, unlike a resource, which hands out the same
    // reader again.
    EXPECT_NE (global<juce::AudioFormatReader> ("r"), global<juce::AudioFormatReader> ("again"));

    // Read into a buffer: what it holds, and nothing past its end.
    ASSERT_TRUE (run ("buf = AudioSampleBuffer(2, 1000)"));
    // The arguments after the buffer are the start in the buffer, the count, the start in the
    // file, and whether to use the left and right channels.
    EXPECT_EQ (eval ("r:read(buf, 0, 1000, 0, true, true)"), "true");
    auto& read = buffer ("buf");
    // One step of 16-bit audio is about 0.00003, so the tolerance allows for rounding but not for
    // a neighbouring ramp sample, which is 0.001 away. The ramp also explains the search result
    // 951 below: from sample 100 on, its size first passes 0.4505 there, at 0.451, while sample
    // 950 has only 0.45.
    EXPECT_NEAR (read.getSample (0, 0), -0.5f, 1.0e-4f);
    EXPECT_NEAR (read.getSample (0, 999), 0.499f, 1.0e-4f);
    EXPECT_NEAR (read.getSample (1, 500), 0.25f, 1.0e-4f);

    // The buffer has 1000 samples: from 999 only one more fits, so 2 are refused. A buffer without
    // channels has nowhere to put a sample, and nil offers no channels at all.
    expectErrors ({
        { "r:read(buf, 0, 2000, 0, true, true)",        "AudioFormatReader:read: count out of range (2000)" },
        { "r:read(buf, 999, 2, 0, true, true)",         "AudioFormatReader:read: count out of range (2)" },
        { "r:read(AudioSampleBuffer(0, 8), 0, 8, 0, true, true)", "AudioFormatReader:read: channel out of range (0)" },
        { "r:read(nil, 2, 0, 8, false)",                "AudioFormatReader:read: channels out of range (2)" },
    });

    // Far outside the file there is only silence, read without overflow.
    expectAll ({
        { "(function() local b = AudioSampleBuffer(1, 8) r:read(b, 0, 8, 2^62, true, true) return b:getMagnitude(0, 8) end)()", "0" },
        { "(function() local b = AudioSampleBuffer(1, 8) r:read(b, 0, 8, -2^62, true, true) return b:getMagnitude(0, 8) end)()", "0" },
        { "r:searchForLevel(100, 2^62, 0.4505, 0.6, 2)",                 "951" },
        { "r:searchForLevel(-2^62, 2^62, 0.4505, 0.6, 2)",               "0" },
        { "r:searchForLevel(2^62, -2^62, 0.9, 1, 1)",                    "-1" },
    });
    // The levels would come back through references, which the numbers passed here cannot match.
    EXPECT_TRUE (isScriptError (eval ("r:readMaxLevels(0, 10, 0, 0, 0, 0)"), "No matching overload"));

    // A script's own manager lives while one of its readers does.
    ASSERT_TRUE (run ("m = AudioFormatManager() m:registerBasicFormats() kept = m:createReaderFor(File(path)) "
                      "format = m:getDefaultFormat() m = nil"));
    // After m = nil only the reader and the format are left to keep the manager alive. If they did
    // not, this collection would free it, and the format with it.
    collect();
    // Reading 10 samples from 990 takes exactly the last ones of the 1000, so the reader still has
    // its file.
    expectAll ({
        { "(function() local b = AudioSampleBuffer(2, 10) return tostring(kept:read(b, 0, 10, 990, true, true)) "
          ".. ' ' .. b:getNumSamples() end)()",                          "true 10" },
        { "format:getFormatName()",                                       "WAV file" },
    });
}

TEST_F (TreskAudioBindingsTest, FormatsTakeAStreamOnlyWhenTheyMakeAReader)
{
    // Both files are loaded as resources, one that makes a reader and one that does not, so the
    // streams below differ only in what they hold.
    addResource (stereoWav(), "beat");
    addResource (textFile(), "text");

    // The true asks JUCE to delete a stream that cannot be opened. Still, t has to stay usable,
    // since the script holds it: the cases below read its whole text from the start, so it must be
    // back at position 0 too.
    ASSERT_TRUE (run ("s = resources:getResource('beat'):createInputStream() "
                      "r = WavAudioFormat():createReaderFor(s, true) "
                      "t = resources:getResource('text'):createInputStream() "
                      "none = WavAudioFormat():createReaderFor(t, true)"));
    // The formats were temporaries, so r has to go on working after they are collected.
    collect();

    // createBWAVMetadata is called with a dot both on the class and on an object, so no object is
    // passed as the first argument. The AIFF format refuses the path for being a .wav file. The
    // time reference goes in as the number 5 and comes back as text.
    expectAll ({
        { "r.numChannels .. ' ' .. r.lengthInSamples",         "2 1000" },
        { "tostring(none)",                                    "nil" },
        { "t:readEntireStreamAsString()",                      "not audio at all, just text" },
        { "WavAudioFormat():createReaderFor(nil, false)",      "nil" },
        { "FlacAudioFormat():canDoMono()",                     "true" },
        { "tostring(OggVorbisAudioFormat():isCompressed())",   "true" },
        { "AiffAudioFormat():canHandleFile(File(path))",       "false" },

        // The broadcast metadata maker is a function of the class, called with a dot.
        { "WavAudioFormat.createBWAVMetadata('desc', 'me', 'ref', Time(0), 5, 'hist'):getValue('bwav description', '')", "desc" },
        { "WavAudioFormat.createBWAVMetadata('desc', 'me', 'ref', Time(0), 5, 'hist'):getValue('bwav time reference', '')", "5" },
        { "WavAudioFormat().createBWAVMetadata('d', 'me', 'r', Time(0), 0, 'h'):getValue('bwav originator', '')", "me" },
    });

    // The reader owns the stream now, and its handle goes with the reader;
    // a stream another object holds is not the script's to give.
    EXPECT_EQ (eval ("s:getTotalLength() == r.input:getTotalLength()"), "true");
    // s and r.input both name a stream that r will delete. If a second reader or a ZipFile took it
    // as well, it would be deleted twice, so the refusal applies to either handle.
    expectErrors ({
        { "WavAudioFormat():createReaderFor(r.input, true)",   "WavAudioFormat:createReaderFor: the stream is not the script's own" },
        { "FlacAudioFormat():createReaderFor(s, false)",       "FlacAudioFormat:createReaderFor: the stream is not the script's own" },
        { "ZipFile(r.input)",                                  "ZipFile:ZipFile: the stream is not the script's own" },
    });
}

TEST_F (TreskAudioBindingsTest, ReadersOfFilesAnnouncingNoChannelsOrTooManyAreNeverMade)
{
    // 65535 channels read as 4294967295: reading into a buffer then ran past
    // the framework's channel list on the stack.
    for (int channels : { 0, 65, 65535 })
    {
        // Names the channel count in each failure below, since the three rounds run the same code.
        SCOPED_TRACE (channels);
        const auto name = "channels" + juce::String (channels);
        const auto file = writeWavFileAnnouncingChannels (home.getChildFile (name + ".wav"), channels);
        addResource (file, name);
        // The cases find the file through path and the resource through name, so both are set anew
        // in each round.
        ASSERT_TRUE (run ("path = '" + file.getFullPathName().toStdString() + "' name = '" + name.toStdString() + "'"));

        // 0 is no channel, 65 is one more than allowed, and 65535 is the largest number the
        // header's 16-bit field can hold. The same file is tried by path, through a manager the
        // script made, as a resource and as a stream, because each is another way to a reader. The
        // expected end "nil 0" and the file size shows the stream rewound and still open.
        expectAll ({
            { "afm:createReaderFor(File(path))",                                                     "nil" },
            { "(function() local m = AudioFormatManager() m:registerBasicFormats() return m:createReaderFor(File(path)) end)()", "nil" },
            { "resources:getResource(name):asAudioFormat()",                                         "nil" },
            { "resources:getResource(name):getTypeDescription()",                                    "Data" },
            // The stream stays the script's, where it was.
            { "(function() local s = resources:getResource(name):createInputStream() "
              "return tostring(WavAudioFormat():createReaderFor(s, false)) .. ' ' .. s:getPosition() .. ' ' .. s:getTotalLength() end)()",
              "nil 0 " + std::to_string (file.getSize()) },
        });
        // Finalizes this round's managers and streams before the next file replaces the globals.
        collect();
    }

    // At the limit a reader is made.
    writeWavFileAnnouncingChannels (home.getChildFile ("channels64.wav"), 64);
    ASSERT_TRUE (run ("path = '" + home.getChildFile ("channels64.wav").getFullPathName().toStdString() + "'"));
    // Together with the refusal of 65 above, this fixes the limit as 64 channels, with 64 still
    // included.
    EXPECT_EQ (eval ("afm:createReaderFor(File(path)).numChannels"), "64");
}

TEST_F (TreskAudioBindingsTest, ReadersOfADeletedOwnerAreSeenGone)
{
    addResource (stereoWav(), "beat");

    // r and same become two handles on one reader, and stream a handle on the input inside it, so
    // one deletion has to reach all three.
    ASSERT_TRUE (run ("r = resources:getResource('beat'):asAudioFormat() same = resources:getResource('beat'):asAudioFormat() "
                      "stream = r.input"));
    EXPECT_EQ (global<juce::AudioFormatReader> ("r"), global<juce::AudioFormatReader> ("same"));
    EXPECT_EQ (eval ("r.numChannels"), "2");

    // Removing the resource deletes its reader while the script still holds its handles.
    ASSERT_TRUE (panel->getResourceManager().removeResource (panel->getResourceManager().getResource ("beat")).wasOk());
    // Each handle must notice the deletion, the stream's too, as it goes with the reader. The last
    // case passes r as an argument, so the check covers more than the object a method is called
    // on.
    expectErrors ({
        { "r.numChannels",                   "AudioFormatReader: the object was deleted" },
        { "same:getFormatName()",            "AudioFormatReader: the object was deleted" },
        { "stream:getPosition()",            "InputStream: the object was deleted" },
        { "converter:convertToUInt8(r, 4, 0, 0, false)", "AudioFormatReader: the object was deleted" },
    });
}

TEST_F (TreskAudioBindingsTest, WritersAndTheThumbnailCacheTakeOnlyWhatFits)
{
    stereoWav();
    // Declared before the writer, whose stream writes into it, so it is destroyed after the writer
    // even when the test ends early.
    juce::MemoryBlock written;
    // The writer takes over the output stream and deletes it; the bytes themselves land in the
    // block, which can be read once the writer is gone.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        new juce::MemoryOutputStream (written, false), 44100.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The script only borrows the writer, which the unique_ptr goes on owning.
    setGlobal ("writer", writer.get());
    ASSERT_TRUE (run ("source = AudioSampleBuffer(2, 8) r = afm:createReaderFor(File(path))"));

    // None of these may write a sample, and the length read back further down would show it if one
    // did. From 4, a count of 8 would end at 12 in a buffer of 8.
    expectErrors ({
        { "writer:writeFromAudioSampleBuffer(source, 4, 8)",
          "AudioFormatWriter:writeFromAudioSampleBuffer: count out of range (8)" },
        { "writer:writeFromAudioSampleBuffer(source, -1, 1)",
          "AudioFormatWriter:writeFromAudioSampleBuffer: start out of range (-1)" },
        { "writer:writeFromAudioSampleBuffer(AudioSampleBuffer(0, 8), 0, 8)",
          "AudioFormatWriter:writeFromAudioSampleBuffer: channels out of range (0)" },
    });

    // Eight samples from the buffer, and the ten the file has left past 990.
    expectAll ({
        { "writer:getNumChannels() .. ' ' .. writer:getBitsPerSample() .. ' ' .. writer:getSampleRate()", "2 16 44100" },
        { "writer:writeFromAudioSampleBuffer(source, 0, 8)",      "true" },
        { "writer:writeFromAudioReader(r, 990, 100)",             "true" },
        { "writer:writeFromAudioReader(r, 2^62, 2^62)",           "true" },
    });
    EXPECT_TRUE (isScriptError (eval ("writer:writeFromAudioSource(nil, 8, 8)"), "No matching overload"));

    // Destroying the writer completes the WAV header with the final length, so it has to happen
    // before the block is read.
    writer = nullptr;
    std::unique_ptr<juce::AudioFormatReader> back (juce::WavAudioFormat().createReaderFor (
        new juce::MemoryInputStream (written, false), true));
    ASSERT_NE (back, nullptr);
    // 8 from the buffer, 10 from the file between 990 and 1000, and none from the request that
    // starts at 2^62.
    EXPECT_EQ (back->lengthInSamples, 18);

    // The cache reads each thumbnail whole: a stream larger than a script may
    // hold, or one that does not say how large it is, is refused unread.
    struct Endless : juce::InputStream
    {
        explicit Endless (juce::int64 length) : length (length) {}
        juce::int64 getTotalLength() override             { return length; }
        bool isExhausted() override                        { return false; }
        // Hands out zeros without end and counts the calls, which is how the test can tell that a
        // stream was refused before anything was read from it.
        int read (void* d, int n) override                 { ++reads; std::memset (d, 0, (size_t) n); return n; }
        juce::int64 getPosition() override                 { return 0; }
        bool setPosition (juce::int64) override            { return true; }
        juce::int64 length;
        int reads = 0;
    };

    // 300 * 1024 * 1024 is the 314572800 in the expected message. A length of -1 is JUCE's way of
    // saying that the size is unknown, and the message shows it as inf.
    Endless huge (300 * 1024 * 1024), unsized (-1), small (16);
    // The streams are locals passed as their base class, since a type declared inside this test
    // can have no script class. The script does not own them.
    setGlobal<juce::InputStream> ("huge", &huge);
    setGlobal<juce::InputStream> ("unsized", &unsized);
    setGlobal<juce::InputStream> ("small", &small);

    expectErrors ({
        { "atc:readFromStream(huge)",      "AudtioThumbnailCache:readFromStream: size out of range (314572800)" },
        { "atc:readFromStream(unsized)",   "AudtioThumbnailCache:readFromStream: size out of range (inf)" },
    });
    // Zero calls for both shows that the announced length alone decided.
    EXPECT_EQ (huge.reads + unsized.reads, 0);
    EXPECT_EQ (eval ("atc:readFromStream(small)"), "false");   // no thumbnails in zeros
}

//==============================================================================
TEST_F (TreskWaveformScriptTest, WaveformsTakeReadersFromWhoeverHeldThem)
{
    // The waveform lives on the panel and the script only gets a handle to it, so it is still
    // there after collections.
    auto& w = makeWidgetAs<TreskWaveform> (TreskIds::uiWaveform);
    setGlobal ("w", &w);
    stereoWav();
    // 500 samples against the 1000 of the other file, so the length the waveform reports tells
    // which reader it has.
    addResource (writeWavFile (home.getChildFile ("beat.wav"), { rampOf (500, 0.0f, 0.001f), rampOf (500, 0.0f, -0.001f) }),
                 "beat");
    // Taken after the files are written and loaded but before any reader exists, so that the same
    // count at the end means no reader kept its file open.
    const auto before = openFiles();

    ASSERT_TRUE (run ("r = afm:createReaderFor(File(path)) w:setReader(r, 1)"));
    // The waveform gives its length in seconds. 1000 / 44100 * 44100 may miss 1000 by a little, so
    // the script adds 0.5 and cuts off the rest.
    expectAll ({
        { "w:getNumChannels()",                                   "2" },
        { "math.floor(w:getTotalLength() * 44100 + 0.5)",         "1000" },
    });
    // The waveform owns the reader now, so the script's handle must fail instead of reaching an
    // object that the waveform may delete at any time.
    expectErrors ({ { "r.numChannels", "AudioFormatReader: the object was deleted" } });

    // A resource's reader: its next one is new.
    ASSERT_TRUE (run ("first = resources:getResource('beat'):asAudioFormat() w:setReader(first, 2) "
                      "second = resources:getResource('beat'):asAudioFormat()"));
    // second works although first was given away, so the resource did not hand out the reader it
    // had lost. The length of 500 shows that the waveform changed over from the file.
    expectAll ({
        { "second.numChannels",           "2" },
        { "w:getNumChannels()",           "2" },
        { "math.floor(w:getTotalLength() * 44100 + 0.5)", "500" },
    });
    expectErrors ({ { "first.lengthInSamples", "AudioFormatReader: the object was deleted" } });

    // And one a format made from a stream.
    ASSERT_TRUE (run ("made = WavAudioFormat():createReaderFor(resources:getResource('beat'):createInputStream(), false) "
                      "w:setReader(made, 3)"));
    EXPECT_EQ (eval ("w:getNumChannels()"), "2");
    // This reader was the script's own, with a stream behind it, and its handle ends the same way
    // as those from a file or a resource.
    expectErrors ({ { "made.numChannels", "AudioFormatReader: the object was deleted" } });

    // Blocks of samples go to the widget's own buffer, which keeps its shape.
    ASSERT_TRUE (run ("block = AudioSampleBuffer(1, 8) w:addBlock(0, block, 0, 8)"));
    // The script may read the widget's buffer through this handle, but resizing it is refused
    // below, since the widget relies on its shape.
    EXPECT_EQ (eval ("w:getCurrentAudioBuffer():getNumSamples()"), "8");
    expectErrors ({ { "w:getCurrentAudioBuffer():setSize(1, 1, false, false, false)",
                      "AudioSampleBuffer:setSize: the buffer is not the script's to resize" } });

    // Closing the panel frees every reader once: their files are closed.
    collect();
    // The editor is destroyed before the panel it shows, and the panel takes its Lua state with
    // it.
    adoptEditor (*panel);
    editors.clear();
    panels.clear();
    // Both pointed into the panel that was just destroyed, so nothing after this may follow them.
    panel = nullptr;
    lua = nullptr;
    // More open files than before would mean a reader was left behind. One freed twice would be
    // reported by AddressSanitizer instead.
    EXPECT_EQ (openFiles(), before);
}

TEST_F (TreskWaveformScriptTest, AWaveformTakesNoFileAnnouncingTooManyChannels)
{
    auto& w = makeWidgetAs<TreskWaveform> (TreskIds::uiWaveform);
    const auto file = writeWavFileAnnouncingChannels (home.getChildFile ("many.wav"), 65535);
    EXPECT_FALSE (w.loadFromFile (file));
    // The refusal leaves the widget usable: the same waveform takes an ordinary file right after
    // it.
    EXPECT_TRUE (w.loadFromFile (stereoWav()));
}

//==============================================================================
TEST_F (TreskAudioBindingsTest, MidiGoesOutThroughThePanelAndTheDevice)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    // Starts with an empty list, so nothing sent while the device was being chosen is taken for a
    // result.
    backend->clearSentBlocks();

    // Runs a script and returns what reached the loopback output. It clears the list first and
    // waits for at least the given number of blocks, because they may arrive after the script has
    // returned. The whole list is returned, so the comparison also fails on blocks that were not
    // expected.
    const auto sent = [this] (const std::string& code, int blocks)
    {
        backend->clearSentBlocks();
        EXPECT_TRUE (run (code)) << code << ": " << lua->getLastError();
        EXPECT_TRUE (pumpUntil ([&] { return (int) sentOn ("out-a").size() >= blocks; }));
        return sentOn ("out-a");
    };

    // A block is written as position:bytes for each event. A single message goes out at position
    // 1, and its value 64 is the 40 at the end.
    EXPECT_EQ (sent ("panel:sendMidi(MidiMessage.controllerEvent(1, 7, 64), 0)", 1),
               std::vector<juce::String> { "1:b00740" });
    // A buffer goes out as one block and its events keep their own positions, 0 and 1. The time
    // 0/0 is not a number, and the block must still be sent.
    EXPECT_EQ (sent ("local b = MidiBuffer() b:addEvent(MidiMessage(0xC0, 5, 0), 0) "
                     "b:addEvent(MidiMessage.controllerEvent(1, 7, 1), 1) panel:sendMidi(b, 0/0)", 1),
               std::vector<juce::String> { "0:c005 1:b00701" });

    // The same message, now straight through the device and not the panel, with the same bytes
    // expected. d is a global because the next script uses it again.
    EXPECT_EQ (sent ("d = devices:getDeviceByName('Loop A', TreskMIDIDeviceManager.outputDevice, true) "
                     "d:sendMidiMessage(MidiMessage.controllerEvent(1, 7, 64), 0/0)", 1),
               std::vector<juce::String> { "1:b00740" });
    EXPECT_EQ (sent ("local b = MidiBuffer(MidiMessage(0xC0, 5, 0)) b:addEvent(MidiMessage.controllerEvent(1, 7, 1), 1) "
                     "d:sendMidiBuffer(b, 0)", 1),
               std::vector<juce::String> { "0:c005 1:b00701" });

    // A framework message can be turned into the panel's own message class, and its controller
    // value of 5 comes through.
    EXPECT_EQ (eval ("TreskMidiMessage(MidiMessage.controllerEvent(1, 7, 5)):getValue()"), "5");
}

TEST_F (TreskAudioBindingsTest, ASnapshotsScriptReadsItsBuffer)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    // Without a delay the snapshot has nothing to wait for between its parts, which keeps the test
    // short.
    panel->getMidiSnapshot().setDelay (0);
    adoptEditor (*panel);

    // Two controllers with different numbers and values, so the snapshot has two events to put in
    // its buffer.
    for (int number : { 1, 2 })
    {
        auto& m = addController ("M" + juce::String (number), number);
        m.getProcessor().setValueGeneric ({ (double) number, changedByGUI });
        // Delivers a pending update at once, so the values are in place before the snapshot is
        // triggered and do not depend on the message loop.
        m.getProcessor().handleUpdateNowIfNeeded();
    }

    // The callback leaves what it saw in a global, because the buffer is only looked at while the
    // callback runs.
    ASSERT_TRUE (addScript ("onPre", "function onPre(buffer) preSeen = buffer:getNumEvents() .. ' ' .. buffer:getFirstEventTime() end"));
    panel->setProperty (TreskIds::luaPanelMidiSnapshotPre, "onPre");
    panel->triggerSnapshot();

    // Both conditions are needed: preSeen stays nil until the callback has run, and the snapshot
    // may still be sending after that.
    ASSERT_TRUE (pumpUntil ([&] { return eval ("preSeen") != "nil" && ! panel->getMidiSnapshot().isBusy(); }, 10000));
    EXPECT_EQ (eval ("preSeen"), "2 1");   // the first part goes at position 1
    // An error inside the callback would appear as a dialog and not as a failed call here, so the
    // recorded dialogs are searched for one.
    for (auto& r : TreskScriptedDialogs::get().records)
        EXPECT_FALSE (r.title.startsWith ("Callback error")) << r.title << ": " << r.message;
}
