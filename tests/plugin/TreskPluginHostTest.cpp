// A plug-in host of our own, built with the framework's hosting classes: it
// loads the built VST3 and LV2 modules and drives them as a host does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "TreskHeadless.h"
#include "TreskXErrors.h"

#include <dlfcn.h>
#include <functional>

namespace
{
    using Format = juce::AudioPluginFormat;

    bool pumpUntil (const std::function<bool()>& done, int timeoutMs, const std::function<void()>& step = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (step)
                step();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    //==========================================================================
    /** The program's state block: magic, length, the XML, two zero bytes. */
    juce::MemoryBlock stateBlockFor (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x00001040);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** The XML of a block, after the checks a reader of the block makes. */
    std::unique_ptr<juce::XmlElement> xmlOfStateBlock (const juce::MemoryBlock& block)
    {
        if (block.getSize() <= 8)
            return nullptr;

        juce::MemoryInputStream in (block, false);
        if ((juce::uint32) in.readInt() != 0x00001040)
            return nullptr;

        const auto length = (size_t) (juce::uint32) in.readInt();
        if (length == 0 || length + 10 > block.getSize())   // hosts may append data of their own
            return nullptr;

        const auto* bytes = static_cast<const char*> (block.getData());
        if (bytes[8 + length] != 0 || bytes[9 + length] != 0)
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
    }

    /** A manager state that holds the saved panel, changed by the function. */
    juce::MemoryBlock stateWithPanel (const std::function<void (juce::XmlElement&)>& change = {})
    {
        auto panel = juce::parseXML (juce::File (TRESK_HOST_PANEL));
        if (change)
            change (*panel);
        juce::XmlElement manager ("manager");
        manager.addChildElement (panel.release());
        return stateBlockFor (manager.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }

    double modulatorValueIn (const juce::XmlElement& state, const juce::String& name)
    {
        for (auto* panel : state.getChildWithTagNameIterator ("panel"))
            for (auto* modulator : panel->getChildWithTagNameIterator ("modulator"))
                if (modulator->getStringAttribute ("name") == name)
                    return modulator->getDoubleAttribute ("modulatorValue", -1.0);

        return -1.0;
    }

    //==========================================================================
    /** How one plug-in format is found and how its hosts wrap the program's
        block in their own state. */
    struct FormatCase
    {
        const char* name;
        std::function<std::unique_ptr<Format>()> makeFormat;
        std::function<juce::String (Format&)> identifier;
        std::function<juce::MemoryBlock (const juce::MemoryBlock& programBlock, const juce::MemoryBlock& hostTemplate)> wrap;
        std::function<juce::MemoryBlock (const juce::MemoryBlock& hostState)> unwrap;
        int firstOwnParameter;          // the host's parameters before the program's
        bool liveParameterValues;       // the host's parameters follow the plug-in's own changes at once
        bool liveParameterNames;        // the names follow the panel (not fixed when the bundle is made)
        const char* editorLeftOpen;     // why the editor is not checked in this host, or null
    };

    void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.name; }

    juce::MemoryBlock vst3Wrap (const juce::MemoryBlock& block, const juce::MemoryBlock&)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (state, out);
        return out;
    }

    juce::MemoryBlock vst3Unwrap (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock block;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                block.fromBase64Encoding (component->getAllSubText());
        return block;
    }

    /** The text range of the state literal in an LV2 host's state text. */
    juce::Range<int> lv2StateLiteral (const juce::String& text)
    {
        const int key = text.indexOf ("StateString");
        const int open = key < 0 ? -1 : text.indexOfChar (key, '"');
        const int close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
        return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
    }

    juce::MemoryBlock lv2Wrap (const juce::MemoryBlock& block, const juce::MemoryBlock& hostTemplate)
    {
        auto text = hostTemplate.toString();
        const auto literal = lv2StateLiteral (text);
        text = text.replaceSection (literal.getStart(), literal.getLength(), block.toBase64Encoding());
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock lv2Unwrap (const juce::MemoryBlock& hostState)
    {
        const auto text = hostState.toString();
        juce::MemoryBlock block;
        block.fromBase64Encoding (text.substring (lv2StateLiteral (text).getStart(), lv2StateLiteral (text).getEnd()));
        return block;
    }

    const FormatCase formatCases[] = {
        { "VST3",
          [] { return std::make_unique<juce::VST3PluginFormat>(); },
          [] (Format&) { return juce::String (TRESK_VST3_BUNDLE); },
          vst3Wrap, vst3Unwrap, 0,
          false,   // this host hands the plug-in's outgoing changes to its controller only
          true,
          nullptr },
        { "LV2",
          [] { return std::make_unique<juce::LV2PluginFormat>(); },
          [] (Format& format)
          {
              const auto found = format.searchPathsForPlugins (juce::FileSearchPath (TRESK_LV2_FOLDER), true, false);
              return found.contains (TRESK_LV2_URI) ? juce::String (TRESK_LV2_URI) : juce::String();
          },
          lv2Wrap, lv2Unwrap,
          1,       // the host shows the plug-in's enabled port as its bypass parameter first
          true,
          false,   // the bundle's description names the parameters once, when it is built
          "the framework's LV2 host embeds the X11 editor but shows nothing of it here (the window stays black, in any "
          "build); the editor is checked in a real host instead: plugin.jalv_end_to_end shows it in jalv.gtk3" },
    };

    //==========================================================================
    /** Blocks of 256 samples with the MIDI the test gives; keeps what came out. */
    struct Player
    {
        juce::AudioPluginInstance& plugin;
        juce::AudioBuffer<float> audio;
        std::vector<std::pair<int, juce::String>> out;

        explicit Player (juce::AudioPluginInstance& p)
            : plugin (p), audio (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 256) {}

        void block (const juce::MidiBuffer& input = {})
        {
            juce::MidiBuffer midi (input);
            midi.ensureSize (8192);
            audio.clear();
            plugin.processBlock (audio, midi);

            for (const auto m : midi)
                out.push_back ({ m.samplePosition, juce::String::toHexString (m.data, m.numBytes) });
        }

        bool received (int position, const juce::String& bytes) const
        {
            return std::find (out.begin(), out.end(), std::make_pair (position, bytes)) != out.end();
        }
    };
}

class TreskPluginHostTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().makeFormat();
        const auto id = GetParam().identifier (*format);
        ASSERT_TRUE (id.isNotEmpty()) << "the built plug-in was not found";

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, id);
        ASSERT_EQ (types.size(), 1);
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, 48000.0, 256, error);
        EXPECT_NE (instance, nullptr) << error;

        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (48000.0, 256);
        }

        return instance;
    }

    std::unique_ptr<Format> format;
    juce::PluginDescription description;
};

TEST_P (TreskPluginHostTest, TheHostFindsAMidiPlugInNamedTreskX)
{
    EXPECT_EQ (description.name, "TreskX");
    EXPECT_EQ (description.pluginFormatName, GetParam().name);
    EXPECT_TRUE (description.isInstrument);
}

TEST_P (TreskPluginHostTest, StateParametersAndMidiTravelThroughTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "TreskX");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());

    juce::MemoryBlock hostTemplate;
    plugin->getStateInformation (hostTemplate);
    const auto state = GetParam().wrap (stateWithPanel(), hostTemplate);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    Player player { *plugin };
    const auto& all = plugin->getParameters();
    ASSERT_GE (all.size(), GetParam().firstOwnParameter + 2);
    auto* const* parameters = all.begin() + GetParam().firstOwnParameter;

    if (GetParam().liveParameterNames)
        EXPECT_EQ (parameters[0]->getName (64), "Volume");

    // Host MIDI matched by the panel moves the modulator and its parameter.
    juce::MidiBuffer cc;
    cc.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
    player.block (cc);

    const auto volumeIs64 = [&]
    {
        juce::MemoryBlock now;
        plugin->getStateInformation (now);
        auto xml = xmlOfStateBlock (GetParam().unwrap (now));
        return xml != nullptr && modulatorValueIn (*xml, "Volume") == 64.0;
    };
    EXPECT_TRUE (pumpUntil (volumeIs64, 10000, [&] { player.block(); }));

    if (GetParam().liveParameterValues)
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (parameters[0]->getValue() - 64.0f / 127.0f) < 1.0e-4f; },
                                10000, [&] { player.block(); }))
            << "parameter 0 is " << parameters[0]->getValue();

    // A host parameter change leaves as the modulator's message at the start of a block.
    parameters[1]->setValueNotifyingHost (1.0f);
    player.out.clear();
    EXPECT_TRUE (pumpUntil ([&] { return player.received (0, "b0 0a 7f"); }, 10000, [&] { player.block(); }));

    // The host's state holds the program's block with the values now set.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto xml = xmlOfStateBlock (GetParam().unwrap (saved));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "manager");
    EXPECT_EQ (modulatorValueIn (*xml, "Volume"), 64.0);
    EXPECT_EQ (modulatorValueIn (*xml, "Pan"), 127.0);

    // A fresh instance given that state comes back with the same values.
    plugin.reset();
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    Player again { *fresh };
    again.block();

    const auto& freshAll = fresh->getParameters();
    auto* const* freshParameters = freshAll.begin() + GetParam().firstOwnParameter;
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (freshParameters[0]->getValue() - 64.0f / 127.0f) < 1.0e-4f
                                         && freshParameters[1]->getValue() == 1.0f; },
                            10000, [&] { again.block(); }))
        << "parameters are " << freshParameters[0]->getValue() << ", " << freshParameters[1]->getValue();

    juce::MemoryBlock restored;
    fresh->getStateInformation (restored);
    auto restoredXml = xmlOfStateBlock (GetParam().unwrap (restored));
    ASSERT_NE (restoredXml, nullptr);
    EXPECT_EQ (modulatorValueIn (*restoredXml, "Volume"), 64.0);
    EXPECT_EQ (modulatorValueIn (*restoredXml, "Pan"), 127.0);
}

// The host shows the plug-in's editor in a window of its own; the panel's
// first slider, drawn in a colour nothing else uses, shows in a screenshot.
TEST_P (TreskPluginHostTest, TheEditorShowsThePanelInTheHostsWindowAndCloses)
{
    if (! TreskHeadless::namesADisplay())
        GTEST_SKIP() << "needs an X display (the gui run has one)";

    if (GetParam().editorLeftOpen != nullptr)
        GTEST_SKIP() << GetParam().editorLeftOpen;

    // Without a window manager some window properties do not exist; both
    // framework copies (the host's and the plug-in's) may also take their
    // lenient X error handlers out again: ignore X errors throughout.
    ignoreXErrors();

    const juce::Colour marker (0xffff00ff);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock hostTemplate;
    plugin->getStateInformation (hostTemplate);
    const auto state = GetParam().wrap (stateWithPanel ([&] (juce::XmlElement& panel)
    {
        auto* slider = panel.getChildByName ("modulator")->getChildByName ("component");
        for (auto* colour : { "uiSliderTrackColour", "uiSliderThumbColour", "uiSliderRotaryFillColour" })
            slider->setAttribute (colour, marker.toString());
    }), hostTemplate);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("Host", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);

        const auto shot = juce::File::createTempFile (".png");
        const auto area = editor->getScreenBounds();
        int markerPixels = 0;

        const auto sliderShows = [&]
        {
            ignoreXErrors();
            juce::ChildProcess import;
            if (! import.start (juce::StringArray { "import", "-window", "root", shot.getFullPathName() })
                || ! import.waitForProcessToFinish (20000))
                return false;

            const auto image = juce::ImageFileFormat::loadFrom (shot);
            markerPixels = 0;
            for (int y = juce::jmax (0, area.getY()); y < juce::jmin (image.getHeight(), area.getBottom()); ++y)
                for (int x = juce::jmax (0, area.getX()); x < juce::jmin (image.getWidth(), area.getRight()); ++x)
                    if (image.getPixelAt (x, y).withAlpha (1.0f) == marker)
                        ++markerPixels;

            return markerPixels >= 20;
        };

        EXPECT_TRUE (pumpUntil (sliderShows, 20000)) << markerPixels << " marker pixels in " << area.toString();
        shot.deleteFile();

        window.clearContentComponent();
        editor.reset();
    }

    ignoreXErrors();
    plugin.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

INSTANTIATE_TEST_SUITE_P (Formats, TreskPluginHostTest, ::testing::ValuesIn (formatCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
#if defined (__SANITIZE_ADDRESS__)
// The modules this host loads keep thread-local storage of their own. The
// address sanitizer's tracking of such storage records a block it cannot
// read, and the leak checker's tracer then crashes after the tests have
// passed. The leak check scans the heap the same without that tracking.
extern "C" __attribute__ ((visibility ("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main (int argc, char** argv)
{
    TreskHeadless::nameNoDisplayWhenUnset();

    // The plug-in writes its first-start settings: into a home of the test's own.
    const auto home = juce::File::createTempFile ("tresk-host");
    home.createDirectory();
    for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
        setenv (name, home.getChildFile (name).getFullPathName().toRawUTF8(), 1);
    for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
        home.getChildFile (name).createDirectory();

    // The modules stay loaded until the end, so that the leak checker still
    // sees their globals (an unloaded module's globals look like leaks).
    for (auto* module : { TRESK_VST3_BUNDLE "/Contents/x86_64-linux/TreskX.so", TRESK_LV2_FOLDER "/TreskX.lv2/libTreskX.so" })
        if (dlopen (module, RTLD_NOW | RTLD_NODELETE) == nullptr)
            std::cerr << "cannot load " << module << ": " << dlerror() << "\n";

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
