/*
 * Checks that sliders inside containers still send and receive MIDI after their panel was saved
 * and restored. One panel is built on the loopback connection, its tree is copied and restored
 * into a second panel, and the second panel's widgets are driven. One slider lies two levels deep
 * on the shown tab, the other on a tab that has not been opened.
 */
#include "TreskWidgetFixture.h"

#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskGroup.h"
#include "widgets/TreskTabsComponent.h"

#include <thread>

/** A saved panel on the loopback port whose sliders lie in containers. */
class TreskContainersLoopbackTest : public TreskSliderTest
{
protected:
    TreskComponent& add (TreskPanelCanvas& canvas, const juce::Identifier& type, const juce::String& name)
    {
        auto* w = canvas.addNewComponent (type, { 10, 30 });
        EXPECT_NE (w, nullptr);
        w->getOwner().setProperty (TreskIds::name, name);
        return *w;
    }

    /** Tabs "T" of two tabs; group "G" on tab 0 holding slider "s7" on CC 7;
        slider "s10" on tab 1 on CC 10. The saved tree of that panel. */
    juce::ValueTree savedContainerPanel()
    {
        connectLoopback();
        auto& canvas = *panel->getCanvas();
        // Widgets need a layer to lie on, and the canvas may have none yet.
        if (canvas.getNumLayers() == 0)
            canvas.addLayer();

        auto& tabs = dynamic_cast<TreskTabsComponent&> (add (canvas, TreskIds::uiTabs, "T"));
        tabs.setProperty (TreskIds::uiTabsAddTab, true);
        tabs.setProperty (TreskIds::uiTabsAddTab, true);
        auto& group = dynamic_cast<TreskGroup&> (add (canvas, TreskIds::uiGroup, "G"));
        auto& s7 = add (canvas, TreskIds::uiSlider, "s7");
        auto& s10 = add (canvas, TreskIds::uiSlider, "s10");
        makeController (s7.getOwner(), 7);
        makeController (s10.getOwner(), 10);

        tabs.setOwned (&group, 0, true);
        group.setOwned (&s7, 0, true);
        tabs.setOwned (&s10, 1, true);
        return panel->getObjectTree().createCopy();
    }

    // The name must exist in the panel, as neither the modulator nor its component is checked for
    // null.
    TreskComponent& widget (TreskPanel& p, const juce::String& name)
    {
        return *p.getModulatorByName (name)->getComponent();
    }
};

TEST_F (TreskContainersLoopbackTest, SlidersInContainersSendAndFollowMidi)
{
    const auto saved = savedContainerPanel();
    auto& loaded = makePanel ("Loaded");
    ASSERT_EQ (loaded.restoreState (saved), "");
    auto& loadedEditor = *adoptEditor (loaded);
    loadedEditor.setProperty (TreskIds::uiPanelEditMode, false);
    loaded.setEditMode (true);
    loaded.setEditMode (false);

    auto& tabs = dynamic_cast<TreskTabsComponent&> (widget (loaded, "T"));
    auto& group = dynamic_cast<TreskGroup&> (widget (loaded, "G"));
    auto& s7 = dynamic_cast<TreskSlider&> (widget (loaded, "s7"));
    auto& s10 = dynamic_cast<TreskSlider&> (widget (loaded, "s10"));

    EXPECT_EQ (group.getParentComponent(), tabs.getTabContent (0));
    EXPECT_EQ (s7.getParentComponent(), &group.getContent());
    EXPECT_EQ (s10.getParentComponent(), tabs.getTabContent (1));
    EXPECT_EQ (tabs.getTabs().getCurrentTabIndex(), 0);
    // Forgets what was sent up to here, so the lists below hold just what the test itself causes.
    backend->clearSentBlocks();

    // The synchronous notification runs the listeners before setValue returns, so the message can
    // be read at once. b00740 is a control change on channel 1 (b0) for controller 7 with value
    // 0x40, which is 64.
    s7.getOwnedSlider()->setValue (64, juce::sendNotificationSync);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00740" }));

    // Injected from another thread, as a MIDI driver would do. The slider changes only once the
    // message loop has run, hence the pumping below.
    std::thread ([this] { backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, 10, 32)); }).join();
    ASSERT_TRUE (pumpUntil ([&] { return s10.getOwnedSlider()->getValue() == 32.0; }, 5000));
    // JUCE parents just the current tab's content, so s10 has followed CC 10 while outside the
    // shown component tree.
    EXPECT_EQ (tabs.getTabContent (1)->getParentComponent(), nullptr) << "tab 1 is not shown yet";

    tabs.getTabs().setCurrentTabIndex (1);
    EXPECT_EQ (tabs.getTabContent (1)->getParentComponent(), &tabs.getTabs());
    EXPECT_TRUE (tabs.getTabContent (1)->isVisible());
    EXPECT_TRUE (s10.isVisible());
    EXPECT_DOUBLE_EQ (s10.getComponentValue(), 32.0);

    tabs.getTabs().setCurrentTabIndex (0);
    // The list still holds the single message from s7, so the received CC 10 was not echoed
    // either.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00740" })) << "switching tabs sends nothing";
}
