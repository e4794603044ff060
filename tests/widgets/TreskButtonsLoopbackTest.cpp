// A loaded panel of buttons on the loopback port "Loop A": clicks reach the
// output through the real send road, and MIDI received on the input moves
// the buttons through the real input road.
#include "TreskWidgetFixture.h"

#include "widgets/TreskButton.h"
#include "widgets/TreskToggleButton.h"

#include <thread>

// A panel restored from XML has a toggle on controller 20 and a three-entry button on controller
// 21, both on channel 1. loadButtonsPanel() builds it and widgetNamed() finds a widget through its
// modulator. The test first compares clicks with the bytes sent, then uses inject() to feed bytes
// in and watches the widgets change. The sent blocks are cleared between the steps, so each check
// sees its own messages only.
class TreskButtonsLoopbackTest : public TreskWidgetTest
{
protected:
    TreskPanel& loadButtonsPanel()
    {
        // The &#10; stands for a line break inside the attribute, which XML would otherwise read
        // as a space. The list needs it to have three entries.
        const auto xml = juce::parseXML (R"(
<panel name="Buttons" panelMidiOutputDevice="Loop A" panelMidiInputDevice="Loop A" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0"/>
  <modulator name="Power">
    <component uiType="uiToggleButton" componentRectangle="20 20 88 48" uiButtonTrueValue="127" uiButtonFalseValue="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="20" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Level">
    <component uiType="uiButton" componentRectangle="20 80 88 32" uiButtonIsToggle="0"
               uiButtonContent="Off=0&#10;Half=64&#10;Full=127"/>
    <midi midiMessageType="0" midiMessageTreskNumber="21" midiMessageChannel="1"/>
  </modulator>
</panel>)");
        TreskComponentFactory::unregisterType (TreskIds::uiToggleButton);   // the real toggle
        auto& loaded = makePanel ("Buttons");
        EXPECT_EQ (loaded.restoreState (juce::ValueTree::fromXml (*xml)), "");
        adoptEditor (loaded)->setProperty (TreskIds::uiPanelEditMode, false);
        // Switching on and then off makes a real change to off, whatever mode the restore left.
        loaded.setEditMode (true);
        loaded.setEditMode (false);
        deliverPostedMessages();
        // Drops anything the load sent, so the tests start from an empty list.
        backend->clearSentBlocks();
        return loaded;
    }

    static TreskComponent& widgetNamed (TreskPanel& p, const juce::String& name)
    {
        return *p.getModulatorByName (name)->getComponent();
    }

    void inject (std::initializer_list<int> bytes, std::function<bool()> done)
    {
        // The function is named with its class because the parameter of the same name hides it.
        injectFromAnotherThread (TreskModulatorTest::bytes (bytes), std::move (done));
    }
};

TEST_F (TreskButtonsLoopbackTest, ClicksSendAndReceivedMidiMovesTheButtons)
{
    auto& loaded = loadButtonsPanel();
    auto& power = dynamic_cast<TreskToggleButton&> (widgetNamed (loaded, "Power"));
    auto& level = dynamic_cast<TreskButton&> (widgetNamed (loaded, "Level"));
    ASSERT_FALSE (power.getToggleState());
    ASSERT_EQ (level.getComponentText(), "Off");

    clickAndDeliver (power.getInnerButton());
    clickAndDeliver (power.getInnerButton());
    // Controller 20 is 14 in hex. The first click sends the true value 127 as 7f, the second the
    // false value 0.
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b0147f b01400");

    backend->clearSentBlocks();
    for (int i = 0; i < 3; ++i)
        clickAndDeliver (level.getInnerButton());
    // From "Off" the clicks go to 64 (40 in hex), 127 (7f) and back round to 0, on controller 21
    // (15 in hex).
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b01540 b0157f b01500");
    EXPECT_EQ (level.getComponentText(), "Off");

    backend->clearSentBlocks();
    inject ({ 0xb0, 0x14, 0x7f }, [&] { return power.getToggleState(); });
    // 0x40 is 64, the value of "Half", so what arrives is matched with the mapped values and not
    // taken as an index.
    inject ({ 0xb0, 0x15, 0x40 }, [&] { return level.getComponentText() == "Half"; });
    EXPECT_EQ (level.getComponentMidiValue(), 64);
    // The queue runs before the check, so an echo that was only posted would show up too.
    deliverPostedMessages();
    EXPECT_TRUE (sentEvents().isEmpty()) << "what arrives is not sent back";

    EXPECT_FALSE (loaded.getUndoManager()->canUndo());
    EXPECT_EQ (loaded.getUndoManager()->getNumActionsInCurrentTransaction(), 0);
}
