// The combo widget's real popup on a display, chosen from with the keys as a
// user does: every choice reaches the modulator, the selected item's too.
#include "TreskWidgetFixture.h"
#include "TreskXErrors.h"

#include "widgets/TreskCombo.h"

class TreskComboPopupTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        TRESK_NEEDS_WINDOWS();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        drainMessages();
        if (shown != nullptr)
            shown->removeFromDesktop();
        TreskWidgetTest::TearDown();
    }

    /** The popup window the box opened, once it shows. */
    static juce::Component* openPopup (TreskCombo& combo)
    {
        combo.getBox().showPopup();
        juce::Component* popup = nullptr;
        pumpUntil ([&popup]
        {
            popup = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return popup != nullptr && popup->isShowing();
        }, 3000);
        return popup;
    }

    static void press (juce::Component& popup, int keyCode)
    {
        popup.keyPressed (juce::KeyPress (keyCode));
    }

    juce::Component* shown = nullptr;
};

TEST_F (TreskComboPopupTest, ChoosingTheSelectedItemAgainSendsAgain)
{
    connectLoopback();
    auto& combo = makeWidgetAs<TreskCombo> (TreskIds::uiCombo, { { TreskIds::uiComboContent, "Saw=0\nSquare=32\n=64\nNoise=96" } });
    combo.setProperty (TreskIds::uiComboSelectedId, 4);
    drainMessages();
    ASSERT_EQ (combo.getComponentText(), "Noise");
    backend->clearSentBlocks();

    combo.setBounds (100, 100, 120, 40);
    combo.addToDesktop (0);
    combo.setVisible (true);
    shown = &combo;

    // The popup opens on the selected item; Return takes it.
    auto* popup = openPopup (combo);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (&popup->getLookAndFeel(), &combo.getComboLookAndFeel());
    press (*popup, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return sentEvents().size() == 1; }, 3000));
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760" }));

    // Another item: sent once, as its own value.
    popup = openPopup (combo);
    ASSERT_NE (popup, nullptr);
    press (*popup, juce::KeyPress::upKey);
    press (*popup, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return sentEvents().size() == 2; }, 3000));
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760", "b00720" }));
    EXPECT_EQ (combo.getComponentText(), "Square");

    // Dismissed without a choice: nothing.
    popup = openPopup (combo);
    ASSERT_NE (popup, nullptr);
    press (*popup, juce::KeyPress::escapeKey);
    drainMessages();
    EXPECT_EQ (sentEvents().size(), 2);
}
