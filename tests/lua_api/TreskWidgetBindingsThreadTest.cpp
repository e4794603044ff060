// Scripts on the MIDI input thread meet widgets only through the message
// thread: changes are posted there in order, reads are refused, the
// modulator's range and the owner work anywhere (also under ThreadSanitizer).

#include "TreskScriptBindingsFixture.h"

#include "widgets/TreskLabel.h"

namespace
{
    class TreskWidgetScriptThreadTest : public TreskWidgetBindingsTest
    {
    protected:
        void SetUp() override
        {
            TreskWidgetBindingsTest::SetUp();
            connectLoopback();
            a = &namedSlider ("A", 1);
            b = &namedSlider ("B", 2);
            label = &makeWidgetWithoutMessageAs<TreskLabel> (TreskIds::uiLabel);   // static, as a label is
            modulator->setProperty (TreskIds::name, "L");
        }

        TreskComponent& namedSlider (const juce::String& name, int controller)
        {
            auto& widget = makeWidget (TreskIds::uiSlider, {}, controller);
            modulator->setProperty (TreskIds::name, name);
            modulator->setProperty (TreskIds::modulatorMin, 0);
            modulator->setProperty (TreskIds::modulatorMax, 127);
            return widget;
        }

        /** The method runs on the input thread for a message to A; then
            waits until `done` holds (by default: A took the value). */
        void receiveWith (const juce::String& code, std::function<bool()> done = {})
        {
            ASSERT_TRUE (addScript ("fromMidi", "function fromMidi(mod, message) " + code + " return message:getValue() end"));
            a->getOwner().setProperty (TreskIds::luaModulatorGetValueFromMIDI, "fromMidi");
            leaveEditMode();
            backend->clearSentBlocks();
            if (! done)
                done = [this] { return a->getOwner().getModulatorValue() == 9.0; };

            injectFromAnotherThread (bytes ({ 0xb0, 0x01, 0x09 }), std::move (done));
        }

        TreskComponent* a = nullptr;
        TreskComponent* b = nullptr;
        TreskComponent* label = nullptr;
    };
}

TEST_F (TreskWidgetScriptThreadTest, ChangesArePostedInOrderReadsAreRefused)
{
    receiveWith ("local b = panel:getComponent('B') "
                 "b:setValue(3, false) b:setValue(5, true) "
                 "chained = class_info(panel:getLabel('L'):setText('x'):append('y')).name "
                 "pressed = b:keyPressed(KeyPress(KeyPress.returnKey)) "
                 "range = b:getMinimum() .. ' ' .. b:getMaximum() "
                 "owner = L(b:getOwner():getName()) "
                 "readOk, readError = pcall(function () return b:getValue() end) "
                 "sizeOk, sizeError = pcall(function () return b:getWidth() end)");

    // The label's text is written last: once it shows, every posted change has run.
    EXPECT_TRUE (pumpUntil ([this] { return label->getProperty (TreskIds::uiLabelText).toString() == "xy"; }))
        << "the label shows " << label->getProperty (TreskIds::uiLabelText).toString();
    EXPECT_EQ (b->getComponentValue(), 5.0);
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b00205");

    const std::pair<const char*, const char*> results[] =
    {
        { "chained", "TreskLabel" }, { "pressed", "false" }, { "range", "0 127" }, { "owner", "B" },
        { "readOk", "false" }, { "sizeOk", "false" },
    };

    for (auto& r : results)
        EXPECT_EQ (eval (r.first), r.second) << r.first;

    for (auto* error : { "readError", "sizeError" })
        EXPECT_TRUE (textContains (eval (error), "must be called on the message thread")) << error << ": " << eval (error);
}

TEST_F (TreskWidgetScriptThreadTest, AReadOnTheInputThreadEndsTheMethodWithTheError)
{
    auto& dialogs = TreskScriptedDialogs::get();
    receiveWith ("panel:getComponent('B'):getValue()", [&] { return ! dialogs.records.empty(); });

    ASSERT_FALSE (dialogs.records.empty());
    EXPECT_EQ (dialogs.records[0].title, "Callback error: fromMidi");
    EXPECT_TRUE (dialogs.records[0].message.endsWith ("must be called on the message thread\n\nMethod disabled"))
        << dialogs.records[0].message;
}
