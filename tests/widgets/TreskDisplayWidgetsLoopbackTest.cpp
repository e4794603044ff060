// A played panel over the loopback ports with a slider, a displaying label
// and a hyperlink: the real input and send roads.
#include "TreskWidgetFixture.h"

#include "widgets/TreskHyperlink.h"
#include "widgets/TreskLabel.h"

using TreskDisplayWidgetsLoopbackTest = TreskWidgetTest;

TEST_F (TreskDisplayWidgetsLoopbackTest, TheLabelShowsWhatArrivesAndTheHyperlinkSendsItsEntries)
{
    connectLoopback();

    auto& cutoff = makeWidgetAs<TreskSlider> (TreskIds::uiSlider, { { TreskIds::componentVisibleName, "Cutoff" } }, 74);
    cutoff.getOwner().setProperty (TreskIds::name, "cutoff");

    auto& label = makeWidgetWithoutMessageAs<TreskLabel> (TreskIds::uiLabel, {
        { TreskIds::uiLabelDisplaysAllValues, true }, { TreskIds::uiLabelEditOnDoubleClick, true } });

    auto& link = makeWidgetAs<TreskHyperlink> (TreskIds::uiHyperlink, {
        { TreskIds::uiButtonContent, "Off=0\nOn=127" }, { TreskIds::uiHyperlinkOpensUrl, false },
        { TreskIds::uiHyperlinkUrl, "https://example.org" } }, 25);
    auto& linkModulator = link.getOwner();

    leaveEditMode();
    backend->clearSentBlocks();

    injectFromAnotherThread (bytes ({ 0xb0, 0x4a, 0x40 }),
                             [&] { return label.getOwnedLabel().getText() == "cutoff(Cutoff) = 64(40)"; });
    EXPECT_EQ (label.getProperty (TreskIds::uiLabelText).toString(), "Label text");
    EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");

    // Two clicks, as the framework delivers them.
    auto click = [&]
    {
        const auto before = sentEvents().size();
        link.getOwnedButton().triggerClick();
        return pumpUntil ([&] { return sentEvents().size() == before + 1; }, 3000);
    };
    ASSERT_TRUE (click());
    ASSERT_TRUE (click());
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0197f", "b01900" }));
    EXPECT_TRUE (link.getOwnedButton().getTooltip().isEmpty());

    // What arrives for the hyperlink shows its entry and sends nothing.
    backend->clearSentBlocks();
    injectFromAnotherThread (bytes ({ 0xb0, 0x19, 0x7f }), [&] { return link.getComponentText() == "On"; });
    EXPECT_TRUE (pumpUntil ([&] { return (double) linkModulator.getProperty (TreskIds::modulatorValue) == 1.0; }, 3000));
    EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");

    // A committed edit of the label sends nothing either.
    auto& labelModulator = label.getOwner();
    label.getOwnedLabel().showEditor();
    ASSERT_NE (label.getOwnedLabel().getCurrentTextEditor(), nullptr);
    label.getOwnedLabel().getCurrentTextEditor()->setText ("Hello", false);
    label.getOwnedLabel().getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return label.getOwnedLabel().getCurrentTextEditor() == nullptr; }, 3000));
    EXPECT_EQ (label.getProperty (TreskIds::uiLabelText).toString(), "Hello");
    // The label hands its modulator a 0, which the modulator publishes.
    EXPECT_TRUE (pumpUntil ([&] { const auto& v = labelModulator.getProperty (TreskIds::modulatorValue);
                                  return v.isDouble() && (double) v == 0.0 && ! labelModulator.getProcessor().isUpdatePending(); }, 3000));
    EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");
}
