// Buttons made and restored from saved trees with every property set, as a
// load makes them: what they build is built once, at the end.
#include "TreskWidgetFixture.h"

#include "widgets/TreskButton.h"
#include "widgets/TreskImageButton.h"
#include "widgets/TreskToggleButton.h"

namespace
{
    /** A child that counts the look-and-feel changes its parent passes on,
        as the widget's inner button is told of them. */
    struct LookProbe : public juce::Component
    {
        // JUCE passes a look change of a component on to its children, so each one that the widget
        // goes through adds one here.
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };

    using SavedButtonProperties = std::vector<std::pair<juce::Identifier, juce::var>>;

    /** Every property of each type set away from what a new widget has. */
    SavedButtonProperties everyProperty (const juce::Identifier& type, const juce::String& look)
    {
        using namespace TreskIds;
        // The look comes before the colours in this list and the next, because choosing a look can
        // write colours of its own and would replace those already set. For the text button, the
        // true and false values likewise follow the list of entries, whose range they replace.
        if (type == uiButton)
            return { { uiButtonLookAndFeel, look }, { uiButtonIsToggle, false }, { uiButtonContent, "Off=3\nHalf=64\nOn=127" },
                     { uiButtonTrueValue, 127 }, { uiButtonFalseValue, 3 }, { uiButtonRepeat, true },
                     { uiButtonRepeatRate, 40 }, { uiButtonTriggerOnMouseDown, true },
                     { componentInternalFunction, "-- None" }, { uiButtonColourOn, "ff010203" },
                     { uiButtonColourOff, "ff040506" }, { uiButtonTextColourOn, "ff070809" },
                     { uiButtonTextColourOff, "ff0a0b0c" }, { uiButtonConnectedLeft, true },
                     { uiButtonConnectedTop, true }, { uiButtonLookAndFeelIsCustom, true },
                     { componentRectangle, "10 20 90 40" } };

        if (type == uiToggleButton)
            return { { uiToggleButtonText, "Power" }, { uiButtonTrueValue, 100 }, { uiButtonFalseValue, 7 },
                     { uiButtonLookAndFeel, look }, { uiButtonTextColourOn, "ff010203" }, { uiButtonColourOff, "ff040506" },
                     { uiToggleButtontickColour, "ff070809" }, { uiToggleButtonFocusOutline, "ff0a0b0c" },
                     { uiButtonLookAndFeelIsCustom, true }, { componentRectangle, "10 20 90 40" } };

        // What is left is the image button, which has no look to save, so the parameter plays no
        // part. The frame size of 16 by 16 fits the "strip" image that the test adds.
        return { { componentInternalFunction, "-- None" }, { uiImageButtonMode, 2 }, { uiImageButtonResource, "strip" },
                 { resourceImageWidth, 16 }, { resourceImageHeight, 16 }, { resourceImagePaintMode, 64 },
                 { resourceImageOrientation, 0 }, { uiImageButtonTextColour, "ff010203" },
                 { uiImageButtonContent, "a\nb\nc" }, { uiImageButtonTextPosition, "top" },
                 { uiImageButtonTextWidth, 10 }, { uiImageButtonTextHeight, 20 },
                 { uiButtonTextFont, juce::Font (20.0f).toString() }, { uiButtonTextJustification, "left" },
                 { uiButtonRepeat, true }, { uiButtonRepeatRate, 40 }, { componentRectangle, "10 20 90 60" } };
    }
}

// A first widget is filled with properties only to get a saved tree. A second, fresh one is then
// restored from that tree, on panels with different looks.
class TreskButtonsRestoreTest : public TreskWidgetTest
{
protected:
    /** The tree a saved widget of that type holds: a real widget's tree with
        every property set, in the order the widget keeps them. */
    juce::ValueTree savedTreeOf (const juce::Identifier& type, const juce::String& look)
    {
        // The panel's look is set to a fixed one here, so the saved tree does not depend on the
        // look the last pass of the loop left behind.
        editor->setProperty (TreskIds::uiPanelLookAndFeel, "V4 Light");
        editor->setProperty (TreskIds::uiPanelLegacyMode, false);
        auto& source = makeWidget (type);
        for (auto& p : everyProperty (type, look))
            source.setProperty (p.first, p.second);
        // A ValueTree shares its data with every other handle on it. The copy keeps the saved
        // state apart from later changes to the source widget.
        return source.getObjectTree().createCopy();
    }
};

TEST_F (TreskButtonsRestoreTest, ARestoredButtonBuildsWhatItShowsOnce)
{
    addImageResource ("strip", frameStrip (16, 16, { juce::Colours::red, juce::Colours::green, juce::Colours::blue }));

    struct Look { const char* panelLook; bool legacy; };
    // On V2 and in legacy mode a new text button starts with an old look, on plain V4 Light with
    // "Default". The restore thus starts from both kinds.
    const Look looks[] = { { "V4 Light", false }, { "V2", false }, { "V4 Dark", true } };

    for (auto* type : { &TreskIds::uiButton, &TreskIds::uiToggleButton, &TreskIds::uiImageButton })
    {
        // "V4 Midnight" gives the widget a look of its own, while "Default" lets it inherit one.
        for (auto* savedLook : { "V4 Midnight", "Default" })
        {
            // This has to come before the inner loop sets the panel's look, because making the
            // tree changes that look as well.
            const auto saved = savedTreeOf (*type, savedLook);

            for (auto& look : looks)
            {
                const auto what = type->toString() + " " + savedLook + " on " + look.panelLook + (look.legacy ? " legacy" : "");
                editor->setProperty (TreskIds::uiPanelLookAndFeel, look.panelLook);
                editor->setProperty (TreskIds::uiPanelLegacyMode, look.legacy);
                undo().clearUndoHistory();
                // Takes the present state of the panel as saved, so a change found at the end must
                // come from making, restoring or editing this widget.
                panel->setSavedChangeCount (panel->getChangeCounter());

                auto* m = panel->createNewModulator (*type);
                auto made = TreskComponentFactory::createComponent (*type, *m);
                // The plain pointer is taken before the move below empties made, and the widget is
                // used through it from then on.
                auto* widget = made.get();
                ASSERT_NE (widget, nullptr) << what;
                m->setComponent (std::move (made));

                // Nothing of the widget's own look is applied while it is made.
                auto* parent = widget->getParentComponent();
                EXPECT_EQ (&widget->getLookAndFeel(),
                           parent != nullptr ? &parent->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel())
                    << what;

                auto* image = dynamic_cast<TreskImageButton*> (widget);
                // A new image button has cut no frames yet, so the count after the restore is that
                // of the restore alone.
                if (image != nullptr)
                    EXPECT_EQ (image->getInnerButton().getNumCuts(), 0) << what;

                LookProbe probe;
                // The probe must be a child before the restore starts, or it would miss the
                // changes it is there to count.
                widget->addChildComponent (probe);
                widget->restoreState (saved);

                // A text or toggle button saved with "V4 Midnight" applies its look once, although
                // colours and other properties are restored too. With "Default", and for the image
                // button, no look is applied and the count stays at 0.
                const bool ownLook = *type != TreskIds::uiImageButton && juce::String (savedLook) != "Default";
                EXPECT_EQ (probe.changes, ownLook ? 1 : 0) << what;
                if (image != nullptr)
                {
                    // Resource, frame width, frame height and orientation are all restored, yet
                    // the image is cut only once and not again for each of them.
                    EXPECT_EQ (image->getInnerButton().getNumCuts(), 1) << what;
                    EXPECT_EQ (image->getInnerButton().getFrames().size(), 1) << what << ": 16 wide, side by side";
                }

                // The restored widget holds the saved values, and shows them;
                // only a text button made with an old look and restored to
                // "Default" clears its custom flag, as choosing "Default" does.
                const bool toDefault = *type == TreskIds::uiButton && juce::String (savedLook) == "Default"
                                       && (look.legacy || juce::String (look.panelLook) == "V2");
                if (toDefault)
                    EXPECT_FALSE ((bool) widget->getProperty (TreskIds::uiButtonLookAndFeelIsCustom)) << what;

                for (int i = 0; i < saved.getNumProperties(); ++i)
                {
                    const auto id = saved.getPropertyName (i);
                    // The layer's id is left out, and so is the custom flag where the restore
                    // clears it. Values are compared as text, so a number and its written form
                    // count as equal.
                    if (id != TreskIds::componentLayerUid && ! (toDefault && id == TreskIds::uiButtonLookAndFeelIsCustom))
                        EXPECT_EQ (widget->getProperty (id).toString(), saved.getProperty (id).toString())
                            << what << " " << id.toString();
                }
                // The rectangles in everyProperty() differ in height: 60 for the image button, 40
                // for the other two.
                EXPECT_EQ (widget->getBounds().toString(), "10 20 90 " + juce::String (image != nullptr ? 60 : 40)) << what;

                if (auto* button = dynamic_cast<TreskButton*> (widget))
                {
                    EXPECT_EQ (button->getInnerButton().findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff010203u) << what;
                    // The caption is that of the first entry, so the restored list starts at index
                    // 0.
                    EXPECT_EQ (button->getInnerButton().getButtonText(), "Off") << what;
                    EXPECT_FALSE (button->isToggleButton()) << what;
                    EXPECT_TRUE (button->getInnerButton().isConnectedOnTop()) << what;
                    // The true value, written after the list, sets the range last.
                    EXPECT_EQ ((int) m->getProperty (TreskIds::modulatorMax), 127) << what;
                    // Three entries alone would give a range of 0 to 2. The saved false value 3
                    // and true value 127 take its place.
                    EXPECT_EQ ((int) m->getProperty (TreskIds::modulatorMin), 3) << what;
                }
                else if (auto* toggle = dynamic_cast<TreskToggleButton*> (widget))
                {
                    EXPECT_EQ (toggle->getInnerButton().findColour (juce::ToggleButton::tickColourId).getARGB(), 0xff070809u) << what;
                    EXPECT_EQ (toggle->getInnerButton().getButtonText(), "Power") << what;
                    // Switching the toggle on shows that the restored true value is in use: it
                    // gives 100.
                    toggle->setToggleState (true, false);
                    EXPECT_EQ (toggle->getComponentMidiValue(), 100) << what;
                }
                else if (image != nullptr)
                {
                    EXPECT_EQ (image->getValueMap().getMap().size(), 3) << what;
                    EXPECT_FALSE (image->isToggleButton()) << what;
                    // Nothing replaces the range of the list here, so three entries end at index
                    // 2.
                    EXPECT_EQ ((int) m->getProperty (TreskIds::modulatorMax), 2) << what;
                }

                // A later colour edit rebuilds nothing.
                const auto colour = *type == TreskIds::uiImageButton ? TreskIds::uiImageButtonTextColour
                                                                     : TreskIds::uiButtonTextColourOn;
                widget->setProperty (colour, "ff445566");
                EXPECT_EQ (probe.changes, ownLook ? 1 : 0) << what;
                if (image != nullptr)
                    EXPECT_EQ (image->getInnerButton().getNumCuts(), 1) << what;

                // This also covers the colour edit above: neither the restore nor that edit may
                // leave an undo step or mark the panel as changed.
                EXPECT_TRUE (undoHistoryIsEmpty()) << what;
                EXPECT_FALSE (panel->hasUnsavedChanges()) << what;
                // The probe is a local variable and ends with this pass, while the widget belongs
                // to its modulator, so it is taken out first.
                widget->removeChildComponent (&probe);
            }
        }
    }
}
