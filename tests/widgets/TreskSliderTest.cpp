/*
 * Checks how the slider widget turns its stored properties into the state of the framework slider
 * it owns, and how values travel between that slider, its modulator and MIDI. Most tests make a
 * widget through the fixture, change a property or value, then read the result from the internal
 * slider, the modulator or the sent MIDI blocks. The fixture's modulator pointer follows the
 * newest widget, so a test that needs an earlier one must keep its own copy. Where sent messages,
 * undo steps or refreshes are counted, the counter is cleared or read after the setup, because the
 * setup could add to it.
 */
#include "TreskWidgetFixture.h"

#include "widgets/TreskComponentFactory.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
    using Ids = std::vector<juce::Identifier>;

    // The order matters: the legacy mode test pairs these by index with a list of framework colour
    // ids, so an entry moved here must be moved there too.
    Ids sliderColours()
    {
        return { TreskIds::uiSliderRotaryOutlineColour, TreskIds::uiSliderRotaryFillColour,
                 TreskIds::uiSliderThumbColour, TreskIds::uiSliderTrackColour };
    }

    // Finds the text box as the first direct child that is a label, and gives null when the slider
    // shows none. The framework builds a new label when the look changes, so callers look it up
    // again after each change instead of keeping the pointer.
    juce::Label* textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    // Builds a plain event for handlers that are called directly: one click at (2, 2), no modifier
    // keys, not a drag, with the target as both the event component and the originator.
    juce::MouseEvent eventOn (juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, { 2.0f, 2.0f }, now, 1, false };
    }

    // Only the vertical delta varies between wheel events. The flags are set by hand because the
    // framework struct gives its members no starting values.
    juce::MouseWheelDetails wheelOf (float deltaY)
    {
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        return wheel;
    }
}

//==============================================================================
TEST_F (TreskSliderTest, RangeComesFromTheSliderPropertiesAndReachesTheModulator)
{
    // The first three numbers are the properties as stored, the last three what the slider must
    // hold after they are made usable.
    struct Row { int min, max, interval; double start, end, step; };
    const Row rows[] = {
        { 0, 127, 1, 0, 127, 1 },
        { 0, 127, 0, 0, 127, 128 },
        { 10, 10, 1, 10, 10.66, 1 },
        { 5, 2, 0, 5, 7.64, 4 },
    };

    // An interval of 0 becomes the distance between min and max plus one: 0 to 127 gives 128, 5 to
    // 2 gives 4. A max not above min becomes min plus 0.66 of the step: 10 + 0.66 * 1 = 10.66, and
    // 5 + 0.66 * 4 = 7.64.
    for (auto& row : rows)
    {
        auto& widget = makeSlider();
        // Cleared after the widget is made, so the check at the end of the loop speaks for the
        // three property changes alone.
        undo().clearUndoHistory();

        // The properties arrive one by one, so the slider passes through mixed ranges, such as min
        // 5 with the old max. The final range must depend on the last values and not on those
        // steps.
        widget.setProperty (TreskIds::uiSliderMin, row.min);
        widget.setProperty (TreskIds::uiSliderMax, row.max);
        widget.setProperty (TreskIds::uiSliderInterval, row.interval);

        auto& slider = *widget.getOwnedSlider();
        const auto label = juce::String (row.min) + "," + juce::String (row.max) + "," + juce::String (row.interval);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), row.start) << label;
        // Compared with a tolerance because ends such as 7.64 come out of floating-point
        // arithmetic.
        EXPECT_NEAR (slider.getMaximum(), row.end, 1e-9) << label;
        EXPECT_DOUBLE_EQ (slider.getInterval(), row.step) << label;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), slider.getMinimum()) << label;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), slider.getMaximum()) << label;
        // The widget reports the corrected maximum, 10.66 in the third row, and not the stored
        // property, 10.
        EXPECT_DOUBLE_EQ (widget.getComponentMaxValue(), slider.getMaximum()) << label;
        EXPECT_TRUE (undoHistoryIsEmpty()) << label;
    }
}

// NaN is unequal even to itself, so a slider that held it would see a change at every comparison.
// That is why the value is checked again after the message loop has run.
TEST_F (TreskSliderTest, NumbersThatAreNotFiniteNeverReachTheFrameworkSlider)
{
    const double nan = std::nan (""), inf = std::numeric_limits<double>::infinity();
    struct Row { const char* what; juce::Identifier id; double number; };
    // The two 1e300 rows are finite as doubles. They stand for sizes so large that arithmetic on
    // the range could overflow, and the checks ask that what the slider holds stays finite.
    const Row rows[] = {
        { "min NaN", TreskIds::uiSliderMin, nan },
        { "max +inf", TreskIds::uiSliderMax, inf },
        { "max -inf", TreskIds::uiSliderMax, -inf },
        { "interval NaN", TreskIds::uiSliderInterval, nan },
        { "interval +inf", TreskIds::uiSliderInterval, inf },
        { "max 1e300", TreskIds::uiSliderMax, 1.0e300 },
        { "min -1e300", TreskIds::uiSliderMin, -1.0e300 },
        { "spring value NaN", TreskIds::uiSliderSpringValue, nan },
    };

    for (auto& row : rows)
    {
        auto& widget = makeSlider ({ { TreskIds::uiSliderMax, 127 } });
        widget.setProperty (row.id, row.number);
        // Spring mode goes on after the row's property, so that a NaN spring value gets its chance
        // to move the slider.
        widget.setProperty (TreskIds::uiSliderSpringMode, true);

        auto& slider = *widget.getOwnedSlider();
        for (double shown : { slider.getMinimum(), slider.getMaximum(), slider.getInterval(), slider.getValue() })
            ASSERT_TRUE (std::isfinite (shown)) << row.what;

        // Neither does a value from a script or from MIDI.
        widget.setComponentValue (5.0, false);
        // The 5 set just before gives the slider an ordinary value, so these two calls start from
        // a known finite state.
        widget.setComponentValue (nan, true);
        widget.setComponentValue (-inf, true);
        ASSERT_TRUE (std::isfinite (slider.getValue())) << row.what;

        // The slider's own change messages end.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // The 20 ms of message loop deliver the notifications queued by the calls above, so this
        // sees the value after the slider's own callbacks have run.
        EXPECT_TRUE (std::isfinite (slider.getValue())) << row.what;
    }
}

//==============================================================================
TEST_F (TreskSliderTest, ASavedSliderTreeComesBackAsSaved)
{
    auto& first = makeSlider();
    first.setProperty (TreskIds::uiSliderStyle, "LinearBar");
    first.setProperty (TreskIds::uiSliderMax, 99);
    first.setProperty (TreskIds::uiSliderValueSuffix, " dB");
    // A child tree of a type the slider does not itself use in this test shows that children come
    // back as well as properties.
    first.getObjectTree().appendChild (juce::ValueTree ("inner"), nullptr);
    // A deep copy, so nothing done to the first widget or its tree later can change what the
    // second one is compared with.
    const auto saved = first.getObjectTree().createCopy();

    auto made = createComponentFromTree (saved, *modulator);
    ASSERT_NE (dynamic_cast<TreskSlider*> (made.get()), nullptr);
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (made.get()), TreskIds::uiSlider);
    // Equivalence covers type, properties and children, so a default written over a saved value,
    // or an extra property added on loading, would fail here.
    EXPECT_TRUE (made->getObjectTree().isEquivalentTo (saved));

    auto& slider = *dynamic_cast<TreskSlider&> (*made).getOwnedSlider();
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 99.0);
    EXPECT_EQ (slider.getTextValueSuffix(), " dB");
    // Takes the second widget's tree out of the modulator's tree while the widget still exists; it
    // is destroyed at the end of this test, earlier than the fixture's modulator.
    modulator->getObjectTree().removeChild (made->getObjectTree(), nullptr);
}

// The sizes, texts and ids here are what a slider without saved properties starts with, so a
// change of any default has to be made here too.
TEST_F (TreskSliderTest, ANewSliderInADefaultPanelUsesTheOwnV4Look)
{
    auto& widget = makeSlider();

    EXPECT_EQ (widget.getWidth(), 72);
    EXPECT_EQ (widget.getHeight(), 96);
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &widget.getSliderLookAndFeelV4());
    // The look-and-feel object points back to its widget, so each widget needs its own and the
    // object cannot be shared between sliders.
    EXPECT_EQ (widget.getSliderLookAndFeelV4().getWidget(), &widget);
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderLookAndFeel).toString(), "Default");
    EXPECT_FALSE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    EXPECT_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), 0.0);
    EXPECT_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), 127.0);
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (&widget), TreskIds::uiSlider);

    // Colours copied from the look-and-feel are in the framework's text form.
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderTrackColour).toString(),
               widget.findColour (juce::Slider::rotarySliderFillColourId).toString());
    // The increment and decrement buttons take the look's general slider background, while the
    // track takes the rotary fill colour: neither has a framework colour of the same name as its
    // source.
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderIncDecButtonColour).toString(),
               widget.findColour (juce::Slider::backgroundColourId).toString());
    // This one is a fixed, fully transparent white. The 0x prefix shows that it was not copied
    // from the look, since the framework writes colours without it.
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderValueBgColour).toString(), "0x00ffffff");
    // A new slider stores 10. The 12 in the fallback test is a different number, used when the
    // property is missing from the tree.
    EXPECT_EQ ((int) widget.getProperty (TreskIds::uiSliderValueHeight), 10);
    EXPECT_EQ (widget.getOwnedSlider()->getTextBoxHeight(), 10);
    EXPECT_EQ (widget.getOwnedSlider()->getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    // The slider fills the content area below the name label.
    EXPECT_EQ (widget.getOwnedSlider()->getBounds(), widget.getUsableRect());
    // A top edge above 0 proves that the name label really takes room; without this the bounds
    // check before it would also pass for an area covering the whole widget.
    EXPECT_GT (widget.getUsableRect().getY(), 0);
}

TEST_F (TreskSliderTest, AnOldPanelLookGivesTheSmallV2SliderWithFixedColours)
{
    // Set before the slider is made, because a new slider takes its look name, size and colours
    // from the panel at that moment.
    editor->setProperty (TreskIds::uiPanelLookAndFeel, "V2");
    auto& widget = makeSlider();

    EXPECT_EQ (widget.getWidth(), 64);
    EXPECT_EQ (widget.getHeight(), 64);
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderLookAndFeel).toString(), "V2");
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderRotaryOutlineColour).toString(), "0xff0000ff");
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderRotaryFillColour).toString(), "0xff0000ff");
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderThumbColour).toString(), "0xffff0000");
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderTrackColour).toString(), "0xff0f0f0f");
    // The widget and its internal slider carry different look-and-feel objects: the slider gets
    // the widget's own V2 one, while the widget itself gets a plain framework look.
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &widget.getSliderLookAndFeelV2());
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (&widget.getLookAndFeel()), nullptr);
    // The framework's V3 class derives from V2 and V4 from V3, so the cast to V2 succeeds for all
    // three. The null here narrows it down to V2.
    EXPECT_EQ (dynamic_cast<juce::LookAndFeel_V3*> (&widget.getLookAndFeel()), nullptr);
    EXPECT_EQ (widget.getOwnedSlider()->findColour (juce::Slider::thumbColourId).getARGB(), 0xffff0000u);
    // The fixed colours were filled in by the widget and not chosen by a user, so they do not
    // count as custom.
    EXPECT_FALSE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
}

// Legacy mode beats the panel's look name: the panel says V4 Dark, yet the slider stores V3. Size
// and colours follow the new defaults, so the old size and fixed colours belong to the V2 name and
// not to legacy mode.
TEST_F (TreskSliderTest, LegacyModeGivesTheV3LookButTheNewSizeAndLookColours)
{
    editor->setProperty (TreskIds::uiPanelLegacyMode, true);
    editor->setProperty (TreskIds::uiPanelLookAndFeel, "V4 Dark");
    auto& widget = makeSlider();

    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V3*> (&widget.getLookAndFeel()), nullptr);
    // V4 derives from V3, so the cast above would succeed for it too; this null rules it out.
    EXPECT_EQ (dynamic_cast<juce::LookAndFeel_V4*> (&widget.getLookAndFeel()), nullptr);
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderLookAndFeel).toString(), "V3");
    EXPECT_EQ (widget.getWidth(), 72);
    EXPECT_EQ (widget.getHeight(), 96);
    // For the internal slider there are two own looks, and V3 counts as an old name, so it gets
    // the V2 one.
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &widget.getSliderLookAndFeelV2());

    // Index by index the source of the colours from sliderColours(). The rotary fill appears twice
    // because the track colour is copied from it as well.
    const std::vector<int> ids { juce::Slider::rotarySliderOutlineColourId, juce::Slider::rotarySliderFillColourId,
                                 juce::Slider::thumbColourId, juce::Slider::rotarySliderFillColourId };
    const auto colours = sliderColours();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const auto text = widget.getProperty (colours[i]).toString();
        EXPECT_EQ (text, widget.findColour (ids[i]).toString()) << colours[i].toString();
        // A 0x prefix would mean that the fixed V2 texts had been used in place of colours copied
        // from the look.
        EXPECT_FALSE (text.startsWith ("0x")) << colours[i].toString();
    }
}

TEST_F (TreskSliderTest, ASavedEditedColourAndTheCustomFlagComeBack)
{
    // The colour stands before the V2 name, whose own default thumb is 0xffff0000, so restoring
    // the name must not replace the saved colour.
    auto& widget = makeSlider ({ { TreskIds::uiSliderThumbColour, "0xff123456" },
                                 { TreskIds::uiSliderLookAndFeel, "V2" },
                                 { TreskIds::uiSliderLookAndFeelIsCustom, true } });

    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderThumbColour).toString(), "0xff123456");
    EXPECT_TRUE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    EXPECT_EQ (widget.getOwnedSlider()->findColour (juce::Slider::thumbColourId).getARGB(), 0xff123456u);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (&widget.getLookAndFeel()), nullptr);

    // Saved without the flag, the colour still comes back as saved.
    // (A saved tree holds the flag before the colours, so it is restored after them.)
    auto& plain = makeSlider ({ { TreskIds::uiSliderLookAndFeelIsCustom, false },
                                { TreskIds::uiSliderTrackColour, "ff00ff00" } });
    // The text is kept exactly as saved, without a prefix being added, and the next check shows
    // that this form is parsed as well as the one with 0x.
    EXPECT_EQ (plain.getProperty (TreskIds::uiSliderTrackColour).toString(), "ff00ff00");
    EXPECT_EQ (plain.getOwnedSlider()->findColour (juce::Slider::trackColourId).getARGB(), 0xff00ff00u);
    // On a live widget, setting a colour turns this flag on, as the next test shows. A restored
    // colour must leave the saved false alone.
    EXPECT_FALSE ((bool) plain.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
}

//==============================================================================
TEST_F (TreskSliderTest, CustomColoursSurviveALookChangeAndDefaultResetsThem)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();

    // A single edited colour is enough to turn the custom flag on, and that flag is what protects
    // the whole set when the look changes.
    widget.setProperty (TreskIds::uiSliderValueTextColour, "0xff00ff00");
    ASSERT_NE (textBoxOf (slider), nullptr);
    EXPECT_EQ (textBoxOf (slider)->findColour (juce::Label::textColourId).getARGB(), 0xff00ff00u);
    EXPECT_TRUE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));

    // These nine go back to colours of the look. The order must match the ids array further down,
    // which is read by the same index.
    const Ids resetColours { TreskIds::componentLabelColour, TreskIds::uiSliderRotaryOutlineColour,
                             TreskIds::uiSliderRotaryFillColour, TreskIds::uiSliderThumbColour,
                             TreskIds::uiSliderTrackColour, TreskIds::uiSliderIncDecTextColour,
                             TreskIds::uiSliderIncDecButtonColour, TreskIds::uiSliderValueTextColour,
                             TreskIds::uiSliderValueHighlightColour };
    Ids allColours = resetColours;
    // The last two are kept apart because they reset to a fixed transparent white and not to a
    // colour of the look.
    allColours.push_back (TreskIds::uiSliderValueBgColour);
    allColours.push_back (TreskIds::uiSliderValueOutlineColour);

    // Compares the stored texts and not parsed colours, so a colour that is merely rewritten in
    // another spelling counts as changed.
    auto snapshot = [&]
    {
        juce::StringArray texts;
        for (auto& id : allColours)
            texts.add (widget.getProperty (id).toString());
        return texts;
    };

    const auto before = snapshot();
    widget.setProperty (TreskIds::uiSliderLookAndFeel, "V2");
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (&widget.getLookAndFeel()), nullptr);
    EXPECT_EQ (snapshot(), before) << "custom colours stay";
    EXPECT_TRUE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));

    // Read before the editor is made active, so the final count takes in the activation as well as
    // the reset.
    const int refreshes = editor->getPanelProperties().getNumRefreshes();
    manager->setActivePanelEditor (editor);
    undo().clearUndoHistory();
    // Unlike a change to V2, going to Default drops the custom colours and clears the flag.
    widget.setProperty (TreskIds::uiSliderLookAndFeel, "Default");

    EXPECT_FALSE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    const int ids[] = { juce::Label::textColourId, juce::Slider::rotarySliderOutlineColourId,
                        juce::Slider::rotarySliderFillColourId, juce::Slider::thumbColourId,
                        juce::Slider::rotarySliderFillColourId, juce::Slider::textBoxTextColourId,
                        juce::Slider::backgroundColourId, juce::Slider::textBoxTextColourId,
                        juce::Slider::textBoxHighlightColourId };
    for (size_t i = 0; i < resetColours.size(); ++i)
        EXPECT_EQ (widget.getProperty (resetColours[i]).toString(), widget.findColour (ids[i]).toString())
            << resetColours[i].toString();

    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderValueBgColour).toString(), "0x00ffffff");
    EXPECT_EQ (widget.getProperty (TreskIds::uiSliderValueOutlineColour).toString(), "0x00ffffff");
    // The reset must reach the visible label too, not just the stored property. The label is
    // fetched again because the look change may have replaced it.
    EXPECT_EQ (textBoxOf (slider)->findColour (juce::Label::textColourId),
               widget.findColour (juce::Slider::textBoxTextColourId));
    EXPECT_TRUE (undoHistoryIsEmpty());
    // The reset writes eleven colours and the flag, yet the property panel is refreshed once for
    // the whole of it and not once per property.
    EXPECT_EQ (editor->getPanelProperties().getNumRefreshes(), refreshes + 1);
    // Takes back the activation above, so the manager is not left with this test's editor as the
    // active one.
    manager->setActivePanelEditor (nullptr);
}

TEST_F (TreskSliderTest, ClearingACustomLookPutsTheOwnV4LookBackOnTheSlider)
{
    auto& widget = makeSlider();
    // A local object that dies before the fixture's widget, so each use below ends by clearing it;
    // otherwise the widget would be left with a look that no longer exists.
    juce::LookAndFeel_V4 scriptLook;

    widget.setCustomLookAndFeel (&scriptLook);
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &scriptLook);

    widget.setCustomLookAndFeel ((juce::LookAndFeel*) nullptr);
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &widget.getSliderLookAndFeelV4());
    // The widget has to let go of the script's look as well as its internal slider.
    EXPECT_NE (&widget.getLookAndFeel(), &scriptLook);

    // Under an old name the own V2 look comes back instead.
    widget.setProperty (TreskIds::uiSliderLookAndFeel, "V1");
    widget.setCustomLookAndFeel (&scriptLook);
    widget.setCustomLookAndFeel ((juce::LookAndFeel*) nullptr);
    // Which own look comes back is decided by the current look name at the time of clearing, not
    // by what was there when the slider was made.
    EXPECT_EQ (&widget.getOwnedSlider()->getLookAndFeel(), &widget.getSliderLookAndFeelV2());
}

// The sharing concerns the widget's look-and-feel, chosen by name. The looks of the internal
// sliders stay one per widget.
TEST_F (TreskSliderTest, SlidersOfOneLookNameShareItsLookAndFeelWhileOneHoldsIt)
{
    using namespace TreskIds;
    auto& first = makeSlider ({ { uiSliderLookAndFeel, "V4 Dark" } });
    auto& second = makeSlider ({ { uiSliderLookAndFeel, "V4 Dark" } });
    // The next makeSlider call moves the fixture's pointer on to the grey slider's modulator, so
    // this one is kept for the removal below.
    auto* secondModulator = modulator;
    auto& grey = makeSlider ({ { uiSliderLookAndFeel, "V4 Grey" } });

    auto* dark = &first.getLookAndFeel();
    EXPECT_EQ (&second.getLookAndFeel(), dark);
    EXPECT_NE (&grey.getLookAndFeel(), dark);
    EXPECT_NE (&first.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // One leaving the name changes nothing for the other, which keeps the
    // colours the name gives.
    const auto windowColour = second.findColour (juce::ResizableWindow::backgroundColourId).toString();
    // Makes the colour checks meaningful: if Dark and Grey had the same window colour, comparing
    // with it would prove nothing about the name.
    EXPECT_NE (windowColour, grey.findColour (juce::ResizableWindow::backgroundColourId).toString());
    first.setProperty (uiSliderLookAndFeel, "Default");
    EXPECT_EQ (&second.getLookAndFeel(), dark);
    EXPECT_EQ (second.findColour (juce::ResizableWindow::backgroundColourId).toString(), windowColour);

    // Once nobody holds it, the name makes its look-and-feel anew: the last
    // holder's widget going first must leave no slider on a deleted one.
    panel->removeModulator (secondModulator);
    first.setProperty (uiSliderLookAndFeel, "V4 Dark");
    EXPECT_NE (&first.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    // Compares the colour and not the address, since a newly made object may happen to land where
    // the deleted one was.
    EXPECT_EQ (first.findColour (juce::ResizableWindow::backgroundColourId).toString(), windowColour);
}

TEST_F (TreskSliderTest, TextBoxLookPropertiesReapplyTheOwnLookAndMarkTheColoursCustom)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();
    juce::LookAndFeel_V4 other;
    // Puts a foreign look straight on the internal slider, behind the widget's back, so that it
    // can be seen whether the next property change sets the own look again.
    slider.setLookAndFeel (&other);

    widget.setProperty (TreskIds::uiSliderValueFont, manager->getFontManager().getStringFromFont (juce::Font (20.0f)));
    EXPECT_EQ (&slider.getLookAndFeel(), &widget.getSliderLookAndFeelV4());
    EXPECT_TRUE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    ASSERT_NE (textBoxOf (slider), nullptr);
    EXPECT_FLOAT_EQ (textBoxOf (slider)->getFont().getHeight(), 20.0f);

    widget.setProperty (TreskIds::uiSliderValueTextJustification, "centredLeft");
    // The framework's flags are 1 for left and 32 for vertically centred, so centredLeft is 1 + 32
    // = 33.
    EXPECT_EQ (textBoxOf (slider)->getJustificationType().getFlags(), 33);
}

// Two kinds of fallback: an unknown style name gives the default style, and a size missing from
// the tree gives a built-in size.
TEST_F (TreskSliderTest, StyleAndTextBoxSizeFallBackToTheirDefaults)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();

    widget.setProperty (TreskIds::uiSliderStyle, "LinearBar");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBar);
    // Style names are matched with their case, so this spelling is unknown and gives the rotary
    // default; it does not leave the earlier LinearBar in place.
    widget.setProperty (TreskIds::uiSliderStyle, "linearbar");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    widget.setProperty (TreskIds::uiSliderValueWidth, 40);
    widget.setProperty (TreskIds::uiSliderValuePosition, 2);
    EXPECT_EQ (slider.getTextBoxWidth(), 40);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);

    // Removed directly from the tree, so the widget must react to a property that vanishes and not
    // just to one that is set.
    widget.getObjectTree().removeProperty (TreskIds::uiSliderValueWidth, nullptr);
    widget.getObjectTree().removeProperty (TreskIds::uiSliderValueHeight, nullptr);
    EXPECT_EQ (slider.getTextBoxWidth(), 64);
    EXPECT_EQ (slider.getTextBoxHeight(), 12);
    // The double negative passes when the text box can be edited.
    EXPECT_FALSE (slider.isTextBoxEditable() == false);
}

TEST_F (TreskSliderTest, DragPropertiesReachTheInternalSlider)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();

    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_FALSE (slider.getVelocityBasedMode());
    EXPECT_TRUE (slider.getVelocityModeIsSwappable());

    widget.setProperty (TreskIds::uiSliderDoubleClickValue, 42);
    // Switching the feature off must keep the return value: it is still 42 below, so switching it
    // on again would not need it set anew.
    widget.setProperty (TreskIds::uiSliderDoubleClickEnabled, false);
    EXPECT_FALSE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 42.0);

    widget.setProperty (TreskIds::uiSliderVelocitySensitivity, 2.5);
    widget.setProperty (TreskIds::uiSliderVelocityThreshold, 4);
    widget.setProperty (TreskIds::uiSliderVelocityOffset, 0.5);
    widget.setProperty (TreskIds::uiSliderVelocityModeKeyTrigger, false);
    // The mode goes on last, after its parameters, and the checks show that turning it on does not
    // put them back to defaults.
    widget.setProperty (TreskIds::uiSliderVelocityMode, true);
    EXPECT_TRUE (slider.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (slider.getVelocitySensitivity(), 2.5);
    EXPECT_EQ (slider.getVelocityThreshold(), 4);
    EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.5);
    EXPECT_FALSE (slider.getVelocityModeIsSwappable());
}

//==============================================================================
TEST_F (TreskSliderTest, TextBoxTextReadsAndWritesValues)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();

    widget.setProperty (TreskIds::uiSliderValueSuffix, " Hz");
    struct Read { const char* text; double value; };
    // Reading skips leading blanks and plus signs, ignores the suffix and stops at the first
    // character that is not part of a number: "1,5" gives 1 because the comma ends it. Text
    // without a number gives 0.
    for (auto& r : { Read { "+ 440 Hz", 440 }, Read { "abc", 0 }, Read { "1,5", 1 }, Read { "  \t-12.5 Hz", -12.5 },
                     Read { " Hz", 0 }, Read { "++ 3", 3 } })
        EXPECT_DOUBLE_EQ (slider.getValueFromText (r.text), r.value) << r.text;

    EXPECT_EQ (slider.getTextFromValue (64), "64 Hz");

    widget.setProperty (TreskIds::uiSliderValueSuffix, "");
    struct Write { int decimals; double value; const char* text; };
    // Exact halves go to the even neighbour when no decimals are shown: 2.5 becomes "2", 3.5
    // becomes "4" and -2.5 becomes "-2".
    for (auto& w : { Write { 2, 1.5, "1.50" }, Write { 0, 2.5, "2" }, Write { 0, 3.5, "4" }, Write { 0, -2.5, "-2" } })
    {
        widget.setProperty (TreskIds::uiSliderDecimalPlaces, w.decimals);
        EXPECT_EQ (slider.getTextFromValue (w.value), w.text) << w.decimals << " " << w.value;
    }

    // Decimals set for the slider stay when the range changes, also when a
    // saved tree restores them before its range.
    widget.setProperty (TreskIds::uiSliderDecimalPlaces, 2);
    widget.setProperty (TreskIds::uiSliderMax, 100);
    // If the range change worked the decimals out again from the interval of 1, this would read
    // "3".
    EXPECT_EQ (slider.getTextFromValue (3), "3.00");

    auto& restored = makeSlider ({ { TreskIds::uiSliderMax, 100 }, { TreskIds::uiSliderDecimalPlaces, 2 } });
    EXPECT_EQ (restored.getOwnedSlider()->getTextFromValue (3), "3.00");

    // A script's own conversion wins over the decimals.
    slider.textFromValueFunction = [] (double v) { return "v" + juce::String (v); };
    // Two decimals are still set here, so a conversion that used them would show 7.00.
    EXPECT_EQ (slider.getTextFromValue (7), "v7");
}

// The widget's own text and MIDI value are separate from what the text box shows: they follow
// neither the suffix nor the decimals.
TEST_F (TreskSliderTest, ComponentTextAndMidiValue)
{
    auto& widget = makeSlider();
    widget.setProperty (TreskIds::uiSliderMin, -10);
    widget.setProperty (TreskIds::uiSliderMax, 2000000);
    // Every value in the rows below lies a whole number of 0.05 steps from -10, so snapping to the
    // interval does not disturb the expected texts.
    widget.setProperty (TreskIds::uiSliderInterval, 0.05);

    struct Row { double value; const char* text; int midi; };
    // The text keeps six significant digits, so 1234567 turns into exponent form. The MIDI value
    // cuts the fraction towards zero, 63.9 to 63 and -0.5 to 0, and is not limited to 127.
    for (auto& r : { Row { 100.0, "100", 100 }, Row { 0.25, "0.25", 0 }, Row { 1234567, "1.23457e+06", 1234567 },
                     Row { 63.9, "63.9", 63 }, Row { -0.5, "-0.5", 0 } })
    {
        widget.setComponentValue (r.value, false);
        EXPECT_EQ (widget.getComponentText(), r.text) << r.value;
        EXPECT_EQ (widget.getComponentMidiValue(), r.midi) << r.value;
    }

    widget.setProperty (TreskIds::uiSliderValueSuffix, " Hz");
    widget.setProperty (TreskIds::uiSliderDecimalPlaces, 2);
    widget.setComponentValue (100.0, false);
    // The text box would show this as 100.00 Hz.
    EXPECT_EQ (widget.getComponentText(), "100");
}

//==============================================================================
TEST_F (TreskSliderTest, TheValueRoadSendsWhatTheSliderShowsOnlyWhenAsked)
{
    // Connected before anything is sent, since the tests read the sent blocks back from the
    // backend.
    connectLoopback();
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();
    backend->clearSentBlocks();

    widget.setComponentValue (1000, true);
    // The 1000 is held to the range first, so what goes out is 127: b0 is a controller on channel
    // 1, 07 the controller number and 7f the value 127.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0077f" }));
    EXPECT_DOUBLE_EQ (modulator->getProcessor().getValue(), 127.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 127.0);

    widget.setComponentValue (127, true);
    EXPECT_EQ (sentEvents().size(), 1) << "an equal value sends nothing";

    widget.setComponentValue (20, false);
    EXPECT_DOUBLE_EQ (slider.getValue(), 20.0);
    EXPECT_EQ (sentEvents().size(), 1) << "false never sends";

    editor->setProperty (TreskIds::uiPanelEditMode, true);
    // The slider itself still moves in edit mode; the value just goes no further.
    slider.setValue (50, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);
    EXPECT_EQ (sentEvents().size(), 1) << "edit mode sends nothing";

    editor->setProperty (TreskIds::uiPanelEditMode, false);
    // 51 and not 50, because the slider already stands at 50 and setting an equal value would give
    // no notification. In the message, 33 is hexadecimal for 51.
    slider.setValue (51, juce::sendNotificationSync);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0077f", "b00733" }));

    // Only its own internal slider moves it.
    juce::Slider stranger;
    // Moved without a notification and then handed to the callback directly, so the refusal must
    // come from comparing the slider with the widget's own one.
    stranger.setRange (0, 127, 1);
    stranger.setValue (5, juce::dontSendNotification);
    widget.sliderValueChanged (&stranger);
    EXPECT_EQ (sentEvents().size(), 2);
}

// The size of the delta is ignored and its sign gives the direction, so a light touch and a hard
// spin both move by the interval property.
TEST_F (TreskSliderTest, TheWheelMovesOneIntervalPerEvent)
{
    connectLoopback();
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();
    widget.setProperty (TreskIds::uiSliderMouseWheelInterval, 5);
    widget.setComponentValue (64, false);
    backend->clearSentBlocks();

    // From 64 with an interval of 5, even -0.01 goes down a whole step to 59.
    slider.mouseWheelMove (eventOn (slider), wheelOf (-0.01f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 59.0);
    // The wheel's message arrives through the message loop, unlike the synchronous setValue calls
    // elsewhere, so the test has to pump before it counts.
    EXPECT_TRUE (pumpUntil ([&] { return sentEvents().size() == 1; }));
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0073b" }));

    slider.mouseWheelMove (eventOn (slider), wheelOf (0.0f));
    // A delta of exactly 0 counts as upwards: 59 + 5 = 64.
    EXPECT_DOUBLE_EQ (slider.getValue(), 64.0);
    EXPECT_TRUE (pumpUntil ([&] { return sentEvents().size() == 2; }));

    slider.mouseWheelMove (eventOn (slider), wheelOf (3.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 69.0) << "one interval whatever the delta";

    widget.setEnabled (false);
    slider.mouseWheelMove (eventOn (slider), wheelOf (-1.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 69.0);
    // Enabled again so that the next check tests the disabled property alone. The two are separate
    // ways to stop the wheel.
    widget.setEnabled (true);

    widget.setProperty (TreskIds::componentDisabled, true);
    slider.mouseWheelMove (eventOn (slider), wheelOf (-1.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 69.0);
}

// The slider goes to the spring value in three cases: when the mode is turned on, when the value
// changes during the mode, and on release. The release sends, while a change of the value does
// not.
TEST_F (TreskSliderTest, SpringReturnSendsOnReleaseAndASpringValueMovesSilently)
{
    connectLoopback();
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();

    widget.setProperty (TreskIds::uiSliderSpringValue, 64);
    widget.setProperty (TreskIds::uiSliderSpringMode, true);
    EXPECT_DOUBLE_EQ (slider.getValue(), 64.0);
    // Cleared after the mode has moved the slider to 64, so the list below starts with the drag.
    backend->clearSentBlocks();

    slider.setValue (100, juce::sendNotificationSync);
    // The release is given to the widget, with the internal slider as the event's component, as
    // when the widget listens to its slider's mouse events.
    widget.mouseUp (eventOn (slider));
    // First the dragged value, 64 in hexadecimal for 100, then the spring return, 40 for 64.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00764", "b00740" }));
    EXPECT_DOUBLE_EQ (slider.getValue(), 64.0);

    widget.setProperty (TreskIds::uiSliderSpringValue, 10);
    EXPECT_DOUBLE_EQ (slider.getValue(), 10.0);
    EXPECT_EQ (sentEvents().size(), 2);

    // Without spring mode a release changes nothing.
    widget.setProperty (TreskIds::uiSliderSpringMode, false);
    slider.setValue (30, juce::sendNotificationSync);
    widget.mouseUp (eventOn (slider));
    EXPECT_DOUBLE_EQ (slider.getValue(), 30.0);
    // The third message is the 30 itself; a spring return would have added a fourth.
    EXPECT_EQ (sentEvents().size(), 3);
}

//==============================================================================
TEST_F (TreskSliderTest, EndToEndADragSendsAndIncomingMidiMovesTheSliderBack)
{
    connectLoopback();
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();
    leaveEditMode();
    backend->clearSentBlocks();
    undo().clearUndoHistory();

    slider.setValue (64, juce::sendNotificationSync);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00740" }));

    // Injected from another thread, so the value has to cross to the message thread before the
    // slider can move. The join makes sure the injection is over before the test pumps.
    std::thread ([this] { backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, 7, 32)); }).join();
    ASSERT_TRUE (pumpUntil ([&] { return slider.getValue() == 32.0; }, 5000));
    EXPECT_DOUBLE_EQ (widget.getComponentValue(), 32.0);

    // The slider follows in the update that publishes the value, so nothing more is on its way.
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorValue), 32.0);
    // The incoming 32 is not sent out again. An echo here could make two connected devices answer
    // each other without end.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00740" }));
    // Neither the drag nor the incoming value leaves an undo step.
    EXPECT_TRUE (undoHistoryIsEmpty());
}
