// The hyperlink: stepping through its entries on clicks, the value road, and
// the address it hands to the launcher.
#include "TreskWidgetFixture.h"

#include "TreskScriptedLauncher.h"

#include "widgets/TreskHyperlink.h"

// Runs each test with a scripted launcher in place of the usual one, so a click leaves its address
// in a list the test can read and opens nothing.
class TreskHyperlinkTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        launcherOverride = std::make_unique<TreskLauncher::ScopedOverride> (std::make_unique<TreskScriptedLauncher>());
    }

    void TearDown() override
    {
        // The override goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        launcherOverride.reset();
        TreskWidgetTest::TearDown();
    }

    // The cast is to a reference, so it throws if the current launcher is not the scripted one;
    // call this only while launcherOverride is alive.
    static TreskScriptedLauncher& launcher() { return dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get()); }

    /** Clicks the inner button as the framework does and waits for the
        click to reach the widget. */
    struct Clicks : public juce::Button::Listener
    {
        // Registers itself on the button and signs off in the destructor, so the button has to
        // outlive this object.
        explicit Clicks (juce::Button& b) : button (b) { button.addListener (this); }
        ~Clicks() override { button.removeListener (this); }
        void buttonClicked (juce::Button*) override { ++count; }

        bool click()
        {
            const int before = count;
            // triggerClick only posts the click, so count rises later, while messages are pumped.
            // The result is false when exactly one more click has not been counted within 3000 ms.
            button.triggerClick();
            return pumpUntil ([&] { return count == before + 1; }, 3000);
        }

        juce::Button& button;
        int count = 0;
    };

    std::unique_ptr<TreskLauncher::ScopedOverride> launcherOverride;
};

TEST_F (TreskHyperlinkTest, EachClickShowsTheNextEntryAndSendsIt)
{
    connectLoopback();
    // The last argument is the controller number: 25 is 19 in hex, the middle byte of the events
    // expected below.
    auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, {}, 25);
    Clicks clicks (link.getOwnedButton());

    // Without a content the link has the two entries "False" and "True", so the highest index is 1
    // and the second click wraps back to 0.
    EXPECT_EQ (link.getComponentText(), "False");
    EXPECT_EQ (link.getComponentMaxValue(), 1.0);

    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentText(), "True");
    EXPECT_EQ (link.getComponentValue(), 1.0);
    EXPECT_EQ (link.getComponentMidiValue(), 1);

    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentText(), "False");
    EXPECT_EQ (link.getComponentValue(), 0.0);

    // The count is awaited first, because the events may arrive after the click has been handled.
    EXPECT_TRUE (pumpUntil ([&] { return sentEvents().size() == 2; }, 3000));
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01901", "b01900" }));

    // A single entry: every click sends it again.
    backend->clearSentBlocks();
    // With one entry the next index is again 0. The value does not change, yet each click must
    // send the entry's 5.
    link.setProperty (TreskIds::uiButtonContent, "Only=5");
    EXPECT_EQ (link.getComponentText(), "Only");
    ASSERT_TRUE (clicks.click());
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentValue(), 0.0);
    EXPECT_TRUE (pumpUntil ([&] { return sentEvents().size() == 2; }, 3000));
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01905", "b01905" }));
}

TEST_F (TreskHyperlinkTest, TheValueAndTheTextChooseTheEntryShown)
{
    connectLoopback();
    auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, { { TreskIds::uiButtonContent, "Off=0\nHalf=64\nOn=127" } });

    struct Case { double value; const char* text; double shown; int midi; };
    // The value is cut to a whole index, so 1.9 shows entry 1, "Half", which sends 64. An index
    // outside the list is kept as it is, with no text and MIDI value 0: 3.0 stays 3. A number too
    // large for an int stops at the largest one, 2147483647.
    const Case cases[] = {
        { 1.9, "Half", 1.0, 64 }, { 2.0, "On", 2.0, 127 }, { 0.0, "Off", 0.0, 0 },
        { 3.0, "", 3.0, 0 }, { -1.0, "", -1.0, 0 }, { 1e300, "", 2147483647.0, 0 },
    };

    for (const auto& c : cases)
    {
        link.setComponentValue (c.value, false);
        EXPECT_EQ (link.getComponentText(), c.text) << c.value;
        EXPECT_EQ (link.getComponentValue(), c.shown) << c.value;
        EXPECT_EQ (link.getComponentMidiValue(), c.midi) << c.value;
    }

    link.setComponentText ("On");
    EXPECT_EQ (link.getComponentValue(), 2.0);
    // A text that no entry has moves the index to -1, which gives the same empty text and MIDI
    // value 0 as other indices outside the list.
    link.setComponentText ("nope");
    EXPECT_EQ (link.getComponentValue(), -1.0);
    EXPECT_EQ (link.getComponentText(), "");
    EXPECT_EQ (link.getComponentMidiValue(), 0);

    // After an entry outside the list a click starts again at the first.
    Clicks clicks (link.getOwnedButton());
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentText(), "Off");

    // The click is the single event: neither the values set with false nor the texts set above
    // have sent anything.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00700" }));
}

TEST_F (TreskHyperlinkTest, OpeningTheAddressCanBeSwitchedOff)
{
    auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, { { TreskIds::uiHyperlinkUrl, "https://example.org/a" } });
    auto& button = link.getOwnedButton();
    Clicks clicks (button);

    // The tooltip shows the address a click would open, so it also tells whether opening is
    // switched on.
    EXPECT_EQ (button.getTooltip(), "https://example.org/a");
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (launcher().urls, juce::StringArray ({ "https://example.org/a" }));

    link.setProperty (TreskIds::uiHyperlinkOpensUrl, false);
    EXPECT_EQ (button.getTooltip(), "");
    // Switching off empties the inner button's address as well as its tooltip, so the button has
    // nothing to open.
    EXPECT_EQ (button.getAddress(), "");
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentText(), "False");   // the value still steps
    // The list still holds the address from the first click alone.
    EXPECT_EQ (launcher().urls.size(), 1);

    // A new address waits until opening is on again.
    link.setProperty (TreskIds::uiHyperlinkUrl, "mailto:a@example.org");
    EXPECT_EQ (button.getTooltip(), "");
    link.setProperty (TreskIds::uiHyperlinkOpensUrl, true);
    EXPECT_EQ (button.getTooltip(), "mailto:a@example.org");
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (launcher().urls, juce::StringArray ({ "https://example.org/a", "mailto:a@example.org" }));
}

// Only web and mail addresses reach the launcher; anything else is refused
// and logged, and the click steps the value all the same.
TEST_F (TreskHyperlinkTest, OnlyWebAndMailAddressesAreHandedOver)
{
    struct Case { const char* address; bool handedOver; bool warned; };
    // An address with another scheme, or with none, is refused with a warning. The empty one is
    // neither handed over nor warned about, since there is nothing to refuse.
    const Case cases[] = {
        { "https://example.org/a",  true,  false },
        { "mailto:a@example.org",   true,  false },
        { "http://example.org",     true,  false },
        { "file:///etc/passwd",     false, true },
        { "javascript:alert(1)",    false, true },
        { "ftp://example.org",      false, true },
        { "-oProxyCommand=touch x", false, true },
        { "",                       false, false },
    };

    // A log is created only if none exists yet. It is declared before the capture that refers to
    // it, so it is destroyed after it.
    std::unique_ptr<TreskLog> ownLog;
    if (TreskLog::getInstance() == nullptr)
        ownLog = std::make_unique<TreskLog> (false);
    TreskLogCapture capture (*TreskLog::getInstance());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        // Both records are emptied for each row, so an address or a warning from an earlier row
        // cannot satisfy this one.
        launcher().urls.clear();
        capture.messages.clear();

        auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, { { TreskIds::uiHyperlinkUrl, c.address } });
        EXPECT_EQ (link.getOwnedButton().getTooltip(), c.address);
        // The temporary Clicks lives until the whole expression ends, so it is still listening
        // while click() waits.
        ASSERT_TRUE (Clicks (link.getOwnedButton()).click());

        EXPECT_EQ (link.getComponentText(), "True");
        EXPECT_EQ (launcher().urls, c.handedOver ? juce::StringArray (c.address) : juce::StringArray());

        const auto line = juce::String ("TreskHyperlink refused to open: ") + c.address;
        if (c.warned)
        {
            EXPECT_TRUE (logged (capture, TreskLog::Warn, line));
        }
        else
        {
            // A sentinel after the click: what the click logged has arrived by then.
            TreskLog::log ("sentinel", TreskLog::Info);
            ASSERT_TRUE (logged (capture, TreskLog::Info, "sentinel"));
            for (auto& m : capture.messages)
                EXPECT_FALSE (m.message.startsWith ("TreskHyperlink")) << m.message;
        }

        // Each row makes its own link, so its modulator is removed here and links do not pile up
        // on the panel.
        panel->removeModulator (&link.getOwner());
    }
}

TEST_F (TreskHyperlinkTest, AnInternalFunctionTakesTheClick)
{
    connectLoopback();
    auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, { { TreskIds::componentInternalFunction, 1000 } }, 25);
    Clicks clicks (link.getOwnedButton());

    // The button itself still reports the click, which is why this succeeds; the function takes
    // the place of stepping the value, so the text stays at the first entry and nothing is sent.
    ASSERT_TRUE (clicks.click());
    EXPECT_EQ (link.getComponentText(), "False");
    EXPECT_TRUE (sentEvents().isEmpty());
}
