// What the fixed, image and fixed image sliders share with the slider: the
// colour reset of a look change, saving and loading, numbers that are no
// numbers, and the road to and from MIDI.
#include "TreskWidgetFixture.h"

#include "foundation/TreskNumbers.h"
#include "widgets/TreskFixedImageSlider.h"
#include "widgets/TreskFixedSlider.h"
#include "widgets/TreskImageSlider.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
    using SavedProperties = std::vector<std::pair<juce::Identifier, juce::var>>;

    /** The properties of a tree that change, in order, each once. */
    struct PropertyChangeRecorder : public juce::ValueTree::Listener
    {
        // A ValueTree keeps its listeners per object, not per shared node, so the registration
        // goes on the member copy, which lives as long as the recorder, and the destructor takes
        // it off that same object.
        explicit PropertyChangeRecorder (juce::ValueTree& t) : tree (t) { tree.addListener (this); }
        ~PropertyChangeRecorder() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id) override
        {
            // Changes in child trees are reported to this listener too; the comparison holds only
            // for the same underlying node, so they are left out. A property written and put back
            // still counts, once.
            if (changed == tree)
                changes.insert (id.toString());
        }

        juce::ValueTree tree;
        std::set<juce::String> changes;
    };

    class TreskSliderTypesTest : public TreskWidgetTest
    {
    protected:
        // The saved properties go into the tree before the widget exists, so it is built from them
        // instead of receiving them as edits. The default controller 7 is the number the MIDI test
        // expects on the wire.
        TreskComponent& make (const juce::Identifier& type, const SavedProperties& saved = {}, int controller = 7)
        {
            auto tree = savedWidget (type);
            for (auto& p : saved)
                tree.setProperty (p.first, p.second, nullptr);
            return makeWidgetFromTree (tree, controller);
        }
    };
}

//==============================================================================
TEST_F (TreskSliderTypesTest, ALookChangeRewritesExactlyTheColoursOfTheType)
{
    using namespace TreskIds;
    const std::vector<juce::Identifier> imageColours { componentLabelColour, uiSliderValueTextColour,
                                                       uiSliderValueHighlightColour, uiSliderValueBgColour,
                                                       uiSliderValueOutlineColour };
    const std::vector<juce::Identifier> fixedColours { componentLabelColour, uiSliderRotaryOutlineColour,
                                                       uiSliderRotaryFillColour, uiSliderThumbColour,
                                                       uiSliderTrackColour, uiSliderIncDecTextColour,
                                                       uiSliderIncDecButtonColour, uiSliderValueTextColour,
                                                       uiSliderValueHighlightColour, uiSliderValueBgColour,
                                                       uiSliderValueOutlineColour };

    struct Row { juce::Identifier type; const std::vector<juce::Identifier>& colours; };
    const Row rows[] = { { uiImageSlider, imageColours }, { uiFixedImageSlider, imageColours },
                         { uiFixedSlider, fixedColours } };

    for (auto& row : rows)
    {
        auto& widget = make (row.type);

        // Every colour the type has away from what any look gives.
        for (auto& id : row.colours)
            widget.setProperty (id, "0xff010203");
        // Cleared after the colours are written, so the look change starts from a flag that is
        // false whatever those writes did to it.
        widget.setProperty (uiSliderLookAndFeelIsCustom, false);
        undo().clearUndoHistory();

        PropertyChangeRecorder recorder (widget.getObjectTree());
        widget.setProperty (uiSliderLookAndFeel, "V4 Dark");

        // The custom flag belongs here although it is false before and after, because a
        // notification counts, not the net difference. Comparing whole sets catches a colour left
        // out as well as a property touched needlessly.
        std::set<juce::String> expected { uiSliderLookAndFeel.toString(), uiSliderLookAndFeelIsCustom.toString() };
        for (auto& id : row.colours)
            expected.insert (id.toString());
        EXPECT_EQ (recorder.changes, expected) << row.type.toString();

        for (auto& id : row.colours)
            EXPECT_NE (widget.getProperty (id).toString(), "0xff010203") << row.type.toString() << " " << id.toString();
        // The leading 00 is the alpha, so this background is fully transparent. The text colour is
        // compared in the form Colour::toString gives, without a 0x prefix.
        EXPECT_EQ (widget.getProperty (uiSliderValueBgColour).toString(), "0x00ffffff");
        EXPECT_EQ (widget.getProperty (uiSliderValueTextColour).toString(),
                   widget.findColour (juce::Slider::textBoxTextColourId).toString());
        EXPECT_FALSE ((bool) widget.getProperty (uiSliderLookAndFeelIsCustom)) << row.type.toString();
        EXPECT_TRUE (undoHistoryIsEmpty()) << row.type.toString();

        if (row.type != uiFixedSlider)
            EXPECT_FALSE (widget.getObjectTree().hasProperty (uiSliderThumbColour)) << row.type.toString();
    }
}

//==============================================================================
TEST_F (TreskSliderTypesTest, APanelOfTheNewTypesComesBackAsSaved)
{
    using namespace TreskIds;
    addImageResource ("strip", TreskFilmStrip::make (128, 32, 32));

    struct Row { const char* name; juce::Identifier type; SavedProperties saved; double value; };
    // For the types with entries the value is a position counted from 0: 1 on Wave is High, not
    // its number 20, and 2 on Mode is C. Knob takes 30 from its own range of -64 to 63.
    const Row rows[] = {
        { "Wave", uiFixedSlider, { { uiFixedSliderContent, "Low=10\nHigh=20" }, { uiSliderValueSuffix, " dB" } }, 1 },
        { "Knob", uiImageSlider, { { uiImageSliderResource, "strip" }, { resourceImagePaintMode, 64 },
                                   { uiSliderMin, -64 }, { uiSliderMax, 63 } }, 30 },
        { "Mode", uiFixedImageSlider, { { uiImageSliderResource, "strip" }, { uiFixedSliderContent, "A\nB\nC\nD" },
                                        { resourceImageOrientation, 0 }, { resourceImageWidth, 16 } }, 2 },
    };

    for (auto& row : rows)
    {
        auto& widget = make (row.type, row.saved);
        widget.getOwner().setProperty (name, row.name);
        widget.setComponentValue (row.value, true);
        // The modulator's property may follow only once messages are dispatched; saving before
        // that could write the old value.
        ASSERT_TRUE (pumpUntil ([&] { return (double) widget.getOwner().getProperty (modulatorValue) == row.value; }))
            << row.name;
    }

    const auto file = home.getChildFile ("p/Strips.panel");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_EQ (TreskPanel::savePanelXml (file, panel, false), "");
    const auto saved = TreskPanel::openXmlPanel (file);
    ASSERT_TRUE (saved.isValid());

    auto& reopened = makePanel ("Reopened");
    ASSERT_EQ (reopened.restoreState (saved), "");
    adoptEditor (reopened);
    reopened.initAfterLoad (true);
    // Loading fills in a whole panel, yet one that was just opened must have nothing to undo and
    // nothing to save.
    EXPECT_FALSE (reopened.getUndoManager()->canUndo());
    EXPECT_FALSE (reopened.hasUnsavedChanges());

    for (auto& row : rows)
    {
        auto* before = panel->getModulatorByName (row.name)->getComponent();
        auto* after = reopened.getModulatorByName (row.name)->getComponent();
        ASSERT_NE (after, nullptr) << row.name;
        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (after), row.type) << row.name;

        // The same tree, but for the layer the loaded panel puts it on.
        auto a = before->getObjectTree().createCopy();
        auto b = after->getObjectTree().createCopy();
        EXPECT_TRUE (b.hasProperty (componentLayerUid)) << row.name;
        // Both sides lose the layer, on copies, so the widgets keep theirs. Removing a property
        // that is not there does nothing.
        a.removeProperty (componentLayerUid, nullptr);
        b.removeProperty (componentLayerUid, nullptr);
        EXPECT_TRUE (a.isEquivalentTo (b)) << row.name << "\n" << a.toXmlString() << "\n" << b.toXmlString();

        // Equal trees only show that the settings survived; comparing the sliders shows that they
        // were also applied.
        auto& s = ownedSliderOf (*before);
        auto& t = ownedSliderOf (*after);
        EXPECT_EQ (t.getMinimum(), s.getMinimum()) << row.name;
        EXPECT_EQ (t.getMaximum(), s.getMaximum()) << row.name;
        EXPECT_EQ (t.getInterval(), s.getInterval()) << row.name;
        EXPECT_EQ (t.getValue(), s.getValue()) << row.name;
        EXPECT_EQ (after->getComponentText(), before->getComponentText()) << row.name;
        ASSERT_NE (valueBoxOf (t), nullptr) << row.name;
        EXPECT_EQ (valueBoxOf (t)->getText(), valueBoxOf (s)->getText()) << row.name;

        // Rows without a film strip skip this block. The frames must not be empty nor the shown
        // frame negative, since two sliders that both lacked the strip would otherwise still
        // agree.
        if (auto* painter = filmStripOf (s))
        {
            EXPECT_FALSE (painter->frames.empty()) << row.name;
            EXPECT_EQ (filmStripOf (t)->frames, painter->frames) << row.name;
            EXPECT_EQ (filmStripOf (t)->placement, painter->placement) << row.name;
            EXPECT_EQ (filmStripOf (t)->vertical, painter->vertical) << row.name;
            EXPECT_EQ (frameShownBy (*after, t), frameShownBy (*before, s)) << row.name;
            EXPECT_GE (frameShownBy (*after, t), 0) << row.name;
        }
    }

    // Position 1 gives High, and the suffix is added to the entry's name, not to its number 20.
    EXPECT_EQ (valueBoxOf (ownedSliderOf (*reopened.getModulatorByName ("Wave")->getComponent()))->getText(), "High dB");
}

//==============================================================================
TEST_F (TreskSliderTypesTest, NumbersThatAreNotFiniteNeverReachTheFrameworkSlider)
{
    using namespace TreskIds;
    const double nan = std::nan (""), inf = std::numeric_limits<double>::infinity();

    struct Row { juce::Identifier type; juce::Identifier id; juce::var number; };
    // 1e300 is finite, but so large that adding 1 leaves it unchanged, so passing a finiteness
    // check is not enough for it. The content rows bring such numbers in as text, behind an
    // entry's equals sign.
    const Row rows[] = {
        { uiImageSlider, uiSliderMin, nan },
        { uiImageSlider, uiSliderMax, inf },
        { uiImageSlider, uiSliderMax, -inf },
        { uiImageSlider, uiSliderInterval, nan },
        { uiImageSlider, uiSliderInterval, inf },
        { uiImageSlider, uiSliderMax, 1.0e300 },
        { uiImageSlider, uiSliderMin, -1.0e300 },
        { uiImageSlider, uiSliderSpringValue, nan },
        { uiImageSlider, uiSliderDecimalPlaces, inf },
        { uiImageSlider, resourceImageWidth, inf },
        { uiImageSlider, resourceImagePaintMode, nan },
        { uiFixedSlider, uiSliderSpringValue, nan },
        { uiFixedSlider, uiSliderDoubleClickValue, inf },
        { uiFixedSlider, uiFixedSliderContent, "a=nan\nb=1e300\nc=-inf" },
        { uiFixedImageSlider, uiSliderSpringValue, -inf },
        { uiFixedImageSlider, uiSliderMouseWheelInterval, nan },
        { uiFixedImageSlider, uiFixedSliderContent, "a=1e300" },
    };

    for (auto& row : rows)
    {
        const auto what = row.type.toString() + " " + row.id.toString() + " " + TreskNumbers::toText (row.number);
        // Each widget starts with ordinary settings, a maximum of 127 and six entries at positions
        // 0 to 5, so the one property the row then sets is what a failure points to.
        auto& widget = make (row.type, { { uiSliderMax, 127 }, { uiFixedSliderContent, "a\nb\nc\nd\ne\nf" } });
        widget.setProperty (row.id, row.number);
        widget.setProperty (uiSliderSpringMode, true);

        auto& slider = ownedSliderOf (widget);
        // One bad property can spread, for a value limited to a bad bound is bad too, so all four
        // numbers are read whichever one the row set.
        for (double shown : { slider.getMinimum(), slider.getMaximum(), slider.getInterval(), slider.getValue() })
            ASSERT_TRUE (std::isfinite (shown)) << what;

        // Neither does a value from a script or from MIDI.
        widget.setComponentValue (3.0, false);
        widget.setComponentValue (nan, true);
        widget.setComponentValue (-inf, true);
        ASSERT_TRUE (std::isfinite (slider.getValue())) << what;
        EXPECT_TRUE (std::isfinite (widget.getComponentValue())) << what;

        // The slider's own change messages end; it still paints.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Read again after 20 ms of message loop, because change messages can arrive late. NaN is
        // unequal even to itself, so a slider holding one could see a change at each comparison
        // and keep sending.
        EXPECT_TRUE (std::isfinite (slider.getValue())) << what;
        // Nothing is compared here: the snapshot runs the paint code on whatever the row left
        // behind, and getting through it is the test.
        widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f);
    }
}

//==============================================================================
TEST_F (TreskSliderTypesTest, EndToEndTheEntryNumberGoesOutAndComesBack)
{
    connectLoopback();
    auto& fixed = make (TreskIds::uiFixedSlider, { { TreskIds::uiFixedSliderContent, "Low=10\nHigh=20" } });
    auto& fixedSlider = ownedSliderOf (fixed);
    leaveEditMode();
    backend->clearSentBlocks();
    undo().clearUndoHistory();

    fixedSlider.setValue (1, juce::sendNotificationSync);
    // b0 is a controller message on channel 1, 07 the controller number from make, and 14 is hex
    // for 20, the number of High. The slider itself holds position 1, which is not what goes out.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00714" }));
    EXPECT_EQ (fixed.getComponentText(), "High");

    // 10 is the number of Low, so the slider has to land on position 0. The message comes from
    // another thread, hence the wait for that value.
    injectFromAnotherThread (juce::MidiMessage::controllerEvent (1, 7, 10), [&] { return fixedSlider.getValue() == 0.0; });
    EXPECT_EQ (fixed.getComponentText(), "Low");
    ASSERT_NE (valueBoxOf (fixedSlider), nullptr);
    EXPECT_EQ (valueBoxOf (fixedSlider)->getText(), "Low");
    // The list still holds the first message alone; an echo would have added b0070a.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00714" })) << "nothing is sent back";
    EXPECT_TRUE (undoHistoryIsEmpty());

    // An image slider without a step sends the whole value.
    auto& image = make (TreskIds::uiImageSlider, { { TreskIds::uiSliderInterval, 0 } });
    leaveEditMode();
    ownedSliderOf (image).setValue (100.6, juce::sendNotificationSync);
    // The list keeps growing, so its first entry is still the fixed slider's. 100.6 goes out as
    // hex 64, which is 100: the fraction is cut off, since rounding would give 101, hex 65.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00714", "b00764" }));
}
