#pragma once

#include "TreskModulatorFixture.h"
#include "TreskScriptedDialogs.h"

#include "app/TreskProcessor.h"
#include "app/TreskProgramShell.h"
#include "midi_devices/LoopbackMidiPortBackend.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanelNotifier.h"

/** A loaded panel in a manager over loopback ports ("Loop A", "Loop B" that
    refuses to open, "Loop C" in both lists; the clock stands at 1000) and a
    processor that collects the host-bound MIDI. */
class TreskPanelMidiTest : public TreskModulatorTest
{
protected:
    std::unique_ptr<TreskManager> createManager() override
    {
        auto loopback = std::make_unique<LoopbackMidiPortBackend>();
        loopback->setInputPorts ({ { "Loop A", "in-a" }, { "Loop B", "in-b", true }, { "Loop C", "in-c" } });
        loopback->setOutputPorts ({ { "Loop A", "out-a" }, { "Loop B", "out-b", true }, { "Loop C", "out-c" } });
        loopback->setNow (1000);
        backend = loopback.get();

        auto m = std::make_unique<TreskManager> (std::move (loopback), TreskProgramShell::create());
        m->setProcessor (&processor);
        return m;
    }

    void SetUp() override
    {
        TreskModulatorTest::SetUp();
        TreskScriptedDialogs::get().records.clear();
    }

    TreskMIDIDeviceManager& devices() { return manager->getMidiDeviceManager(); }

    TreskMIDIDevice* device (const juce::String& name, int kind)
    {
        return devices().getDeviceByName (name, kind, false);
    }

    /** The notices shown on the panel's bar from now on, as text and level. */
    struct Notice
    {
        juce::String text;
        int level;
        bool operator== (const Notice& other) const { return text == other.text && level == other.level; }
    };

    void recordNotices (TreskPanel& p)
    {
        auto& methods = p.getLuaManager()->getMethodManager();
        methods.addMethod ({}, "onNotice", {}, {}, juce::Uuid(), false);
        methods.getMethod ("onNotice")->setValid (true);
        p.setProperty (TreskIds::luaPanelMessageHandler, "onNotice");

        methods.callObserver = [this, &p] (TreskLuaMethod*, const juce::Array<juce::var>& args)
        {
            noticeTexts.push_back ({ args[0].toString(), -1 });
            pendingLevelOf = &p;
            return juce::var();
        };
    }

    /** The recorded notices; a notice's level is read from the bar's colour. */
    std::vector<Notice> takeNotices()
    {
        auto result = noticeTexts;
        if (! result.empty() && pendingLevelOf != nullptr)
            if (auto* e = adoptEditor (*pendingLevelOf))
                for (int level = 0; level < 4; ++level)
                    if (e->getNotifier().getBackgroundColour() == TreskPanelNotifier::getColourForLevel (level))
                        result.back().level = level;

        noticeTexts.clear();
        return result;
    }

    /** What the loopback recorded on an output, block by block, as hex. */
    std::vector<juce::String> sentOn (const juce::String& identifier)
    {
        std::vector<juce::String> blocks;
        for (auto& block : backend->getSentBlocks())
        {
            if (block.identifier != identifier)
                continue;

            juce::StringArray events;
            for (auto& e : block.events)
                events.add (juce::String (e.samplePosition) + ":"
                            + juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0));
            blocks.push_back (events.joinIntoString (" "));
        }
        return blocks;
    }

    /** The host-bound queue, as "position:hex" items, emptied. */
    juce::StringArray takeHostQueue()
    {
        juce::StringArray items;
        for (const auto metadata : processor.takeOutputQueue())
            items.add (juce::String (metadata.samplePosition) + ":"
                       + juce::String::toHexString (metadata.data, metadata.numBytes, 0));
        return items;
    }

    /** Makes the modulator's main message a CC with that number on the
        panel's output channel. */
    /** A 0 to 127 slider sending controller `number`. */
    TreskModulator& addController (const juce::String& name, int number)
    {
        auto& m = add (TreskIds::uiSlider, name);
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 127);
        makeController (m, number);
        return m;
    }

    static void makeController (TreskModulator& m, int number)
    {
        auto& message = m.getProcessor().getMainMessage();
        message.setProperty (TreskIds::midiMessageType, (int) CC);
        message.setProperty (TreskIds::midiMessageTreskNumber, number);
    }

    static juce::String hexOf (const TreskMidiMessage& message)
    {
        juce::StringArray parts;
        for (auto& part : message.getParts())
            parts.add (juce::String::toHexString (part.midiMessage.getRawData(), part.midiMessage.getRawDataSize(), 0));
        return parts.joinIntoString (" | ");
    }

    TreskProcessor processor { TreskProcessor::WithoutManager() };
    LoopbackMidiPortBackend* backend = nullptr;
    std::vector<Notice> noticeTexts;
    TreskPanel* pendingLevelOf = nullptr;
};
