/*
 * Exercises the behaviour that widgets share: default properties, restoring, layout, undo,
 * selection, edit mode, effects, look and feel, and Lua mouse callbacks. The fixture builds a
 * panel, its editor and a modulator, and make() restores a widget from a tree and gives it to that
 * modulator. Most checks then write a property and read the result back from the widget, its
 * label, its border or the panel. Selection changes and log messages arrive through the message
 * loop, so those tests pump it before they look. Effects are judged by the pixels they draw, or by
 * whether the widget has one at all.
 */
#include "../panel/TreskPanelFixture.h"
#include "TreskPlainTestWidget.h"
#include "TreskScaledDisplay.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskFontManager.h"
#include "lua/TreskLuaManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentResizableBorder.h"
#include "panel_editor/TreskComponentSelection.h"
#include "widgets/TreskComponentFactory.h"

#include <limits>

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include "../lua/TreskLuaTestSupport.h"

namespace
{
    /** A plain widget, counting its layouts and look-and-feel changes. */
    struct CountingWidget : TreskPlainTestWidget
    {
        explicit CountingWidget (TreskModulator& m) : TreskPlainTestWidget (m) {}
        // Counts the call and then runs the base layout, so the widget behaves as usual while the
        // test can see how often it was laid out.
        void resized() override { ++layouts; TreskComponent::resized(); }
        void customLookAndFeelChanged (juce::LookAndFeel* l) override { lookAndFeels.push_back (l); }

        int layouts = 0;
        std::vector<juce::LookAndFeel*> lookAndFeels;
    };

    // Counts callbacks, not changes: a JUCE ChangeBroadcaster may merge several change messages
    // into one asynchronous callback, so tests wait for the count to rise and don't compare it
    // with an exact number.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    class TreskComponentTest : public TreskPanelTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelTest::SetUp();
            panel = &makePanel();
            panel->setRestoreState (false);
            editor = &editorOf (*panel);
            modulator = std::make_unique<TreskModulator> (*panel);
            // Set before a test makes its first widget, because a new widget takes its visible
            // name from the modulator. This is where the default "Cutoff" comes from.
            modulator->setProperty (TreskIds::name, "Cutoff");
        }

        void TearDown() override
        {
            // The modulator was built on the panel and owns the current widget, so both must go
            // before the base fixture is torn down.
            modulator.reset();
            TreskPanelTest::TearDown();
        }

        /** A widget as the factory makes it from a saved tree. */
        CountingWidget& make (const juce::ValueTree& saved = {})
        {
            auto widget = std::make_unique<CountingWidget> (*modulator);
            // Ownership moves to the modulator below, so the address is taken first. The returned
            // reference stays good until setComponent replaces the widget or the modulator is
            // destroyed.
            auto* raw = widget.get();
            // Without a saved tree an empty component tree is restored instead, so each widget
            // from here has been through a restore and differs just in what was saved.
            widget->restoreState (saved.isValid() ? saved : juce::ValueTree (TreskIds::component));
            modulator->setComponent (std::move (widget));
            return *raw;
        }

        TreskPanelUndoManager& undo() { return *panel->getUndoManager(); }

        TreskPanel* panel = nullptr;
        TreskPanelEditor* editor = nullptr;
        std::unique_ptr<TreskModulator> modulator;
    };
}

TEST_F (TreskComponentTest, ANewWidgetHasTheBasePropertiesInOrder)
{
    // Built directly, without restoreState, so the tree holds what construction alone puts there.
    CountingWidget widget (*modulator);
    const auto& tree = widget.getObjectTree();

    const std::vector<std::pair<juce::Identifier, juce::var>> expected {
        { TreskIds::componentVisibility, true }, { TreskIds::componentSentBack, false },
        { TreskIds::componentMouseCursor, 2 }, { TreskIds::componentDisabled, false },
        { TreskIds::componentIsLocked, false }, { TreskIds::componentSnapSize, 0 },
        { TreskIds::componentGroupName, "" }, { TreskIds::componentGroupped, false },
        { TreskIds::componentRadioGroupId, 0 }, { TreskIds::componentVisibleName, "Cutoff" },
        { TreskIds::componentLabelVisible, true }, { TreskIds::componentLabelAlwaysOnTop, true },
        { TreskIds::componentLabelPosition, "top" }, { TreskIds::componentLabelWidth, 0 },
        { TreskIds::componentLabelHeight, "14" }, { TreskIds::componentLabelJustification, "centred" },
        { TreskIds::componentLabelFont, {} }, { TreskIds::componentLabelColour, {} },
        { TreskIds::componentEffect, 0 }, { TreskIds::componentEffectRadius, 1 },
        { TreskIds::componentEffectColour, "0xff000000" }, { TreskIds::componentEffectOffsetX, 0 },
        { TreskIds::componentEffectOffsetY, 0 }, { TreskIds::componentExcludedFromLabelDisplay, false },
        { TreskIds::componentValueDecimalPlaces, 0 }, { TreskIds::componentLuaMouseMoved, "-- None" },
        { TreskIds::componentLuaMouseDown, "-- None" }, { TreskIds::componentLuaMouseUp, "-- None" },
        { TreskIds::componentLuaMouseDrag, "-- None" }, { TreskIds::componentLuaMouseDoubleClick, "-- None" },
        { TreskIds::componentLuaMouseEnter, "-- None" }, { TreskIds::componentLuaMouseExit, "-- None" },
    };

    // Equal sizes let the loop compare names index by index, which checks the order too and leaves
    // no extra property unnoticed.
    ASSERT_EQ (tree.getNumProperties(), (int) expected.size());

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (tree.getPropertyName (i), expected[(size_t) i].first) << i;

        // A void entry marks the font and the colour, whose text comes from the font manager and
        // the look and feel. They are compared after the loop.
        if (! expected[(size_t) i].second.isVoid())
        {
            EXPECT_EQ (tree.getProperty (expected[(size_t) i].first), expected[(size_t) i].second)
                << expected[(size_t) i].first.toString();
            // A juce::var holding the text "14" equals one holding the number 14, so the
            // comparison above can't see a change of type. This one does.
            EXPECT_EQ (tree.getProperty (expected[(size_t) i].first).isString(), expected[(size_t) i].second.isString())
                << expected[(size_t) i].first.toString();
        }
    }

    const auto font = tree.getProperty (TreskIds::componentLabelFont).toString();
    EXPECT_EQ (font, manager->getFontManager().getStringFromFont (juce::Font (12.0f)));
    EXPECT_TRUE (font.contains (";"));

    const auto colour = tree.getProperty (TreskIds::componentLabelColour).toString();
    EXPECT_EQ (colour, widget.findColour (juce::Slider::textBoxTextColourId).toString());
    // The label colour is stored as Colour::toString gives it, bare lower-case hex digits, while
    // the default effect colour carries the 0x prefix.
    EXPECT_FALSE (colour.startsWith ("0x"));
    EXPECT_EQ (colour, colour.toLowerCase());
    EXPECT_EQ (widget.getNameLabel().getText(), "Cutoff");
    EXPECT_TRUE (modulator->getObjectTree().indexOf (tree) >= 0);
}

TEST_F (TreskComponentTest, RestoringKeepsSavedValuesCopiesChildrenAndLaysOutOnceAtTheEnd)
{
    juce::ValueTree child ("child");
    child.setProperty ("a", 1, nullptr);

    juce::ValueTree saved (TreskIds::component);
    saved.setProperty (TreskIds::componentLabelPosition, "left", nullptr);
    saved.setProperty (TreskIds::componentVisibleName, "Shown", nullptr);
    saved.setProperty (TreskIds::componentLuaMouseDown, "nothing", nullptr);
    saved.setProperty (TreskIds::componentLabelFont, "21.0 Bold", nullptr);
    saved.appendChild (child, nullptr);

    auto& widget = make (saved);
    // The saved position, name and font all bear on the label, yet the restore and the hand-over
    // to the modulator together cause a single layout.
    EXPECT_EQ (widget.layouts, 1);
    EXPECT_FALSE (widget.isRestoring());
    EXPECT_EQ (widget.getProperty (TreskIds::componentLabelPosition).toString(), "left");
    EXPECT_EQ (widget.getNameLabel().getText(), "Shown");
    EXPECT_FLOAT_EQ (widget.getNameLabel().getFont().getHeight(), 21.0f);
    // Properties that the saved tree lacks keep their defaults.
    EXPECT_EQ (widget.getProperty (TreskIds::componentLabelHeight).toString(), "14");
    EXPECT_EQ (widget.getProperty (TreskIds::componentEffectColour).toString(), "0xff000000");

    ASSERT_EQ (widget.getObjectTree().getNumChildren(), 1);
    auto copy = widget.getObjectTree().getChild (0);
    // ValueTree comparison asks whether two handles share one node, so this shows a separate node.
    // Changing the original to 2 while the copy still reads 1 shows that the properties were
    // copied too.
    EXPECT_NE (copy, child);
    child.setProperty ("a", 2, nullptr);
    EXPECT_EQ ((int) copy.getProperty ("a"), 1);

    juce::WeakReference<TreskComponent> weak (&widget);
    // The handle keeps the tree alive past the widget. Deleting the widget leaves its tree
    // attached to the modulator.
    auto tree = widget.getObjectTree();
    modulator->setComponent (nullptr);
    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_TRUE (modulator->getObjectTree().indexOf (tree) >= 0);
}

TEST_F (TreskComponentTest, SnapSizeRoundsWidthToTheNearestMultiple)
{
    auto& widget = make();

    struct Case { int snap, width, expected; };
    // With a snap of 8, a width of 12 is 1.5 steps and rounds up to 16, 11 is 1.375 steps and goes
    // down to 8, and 3 goes down to 0. A snap of 0 turns rounding off, so 13 stays.
    for (auto c : { Case { 8, 12, 16 }, Case { 8, 11, 8 }, Case { 8, 3, 0 }, Case { 0, 13, 13 } })
    {
        widget.setProperty (TreskIds::componentSnapSize, c.snap);
        // Starts each case from a height of 1, so that setSize really changes the bounds. JUCE
        // does no resize when they stay the same.
        widget.setBounds (5, 7, 1, 1);
        widget.setSize (c.width, 16);
        EXPECT_EQ (widget.getWidth(), c.expected) << c.snap << " " << c.width;
        EXPECT_EQ (widget.getPosition(), juce::Point<int> (5, 7));
        EXPECT_EQ (widget.getHeight(), 16);
    }
}

TEST_F (TreskComponentTest, NameLabelPlacesTheLabelAndTheContentArea)
{
    auto& widget = make();

    struct Case
    {
        const char* position;
        int labelWidth;
        const char* labelHeight;
        bool visible;
        juce::Rectangle<int> label, content;
    };

    // The widget is 100 by 50. A left label 40 wide and 14 high sits at y = (50 - 14) / 2 = 18 and
    // leaves 60 of the width to the content. A top label of width 0 spans all 100 and leaves 50 -
    // 14 = 36 below it. With width 0 and height "0" the left label fills the widget, so the
    // content starts at x = 100 and has no width. A hidden label takes no space.
    const Case cases[] = {
        { "left",   40, "14", true,  { 0, 18, 40, 14 },  { 40, 0, 60, 50 } },
        { "right",  40, "14", true,  { 60, 18, 40, 14 }, { 0, 0, 60, 50 } },
        { "top",    0,  "14", true,  { 0, 0, 100, 14 },  { 0, 14, 100, 36 } },
        { "bottom", 0,  "14", true,  { 0, 36, 100, 14 }, { 0, 0, 100, 36 } },
        { "left",   0,  "0",  true,  { 0, 0, 100, 50 },  { 100, 0, 0, 50 } },
        { "top",    0,  "14", false, {},                 { 0, 0, 100, 50 } },
    };

    widget.setSize (100, 50);

    for (auto& c : cases)
    {
        // The label is shown while its position and size are written, and the visibility of the
        // case comes last, so the hidden case also has to give back space that a visible label was
        // using.
        widget.setProperty (TreskIds::componentLabelVisible, true);
        widget.setProperty (TreskIds::componentLabelPosition, c.position);
        widget.setProperty (TreskIds::componentLabelWidth, c.labelWidth);
        widget.setProperty (TreskIds::componentLabelHeight, c.labelHeight);
        widget.setProperty (TreskIds::componentLabelVisible, c.visible);

        // A hidden label's bounds are not compared, as that case lists just an empty rectangle for
        // them.
        if (c.visible)
            EXPECT_EQ (widget.getNameLabel().getBounds(), c.label) << c.position;

        EXPECT_EQ (widget.getNameLabel().isVisible(), c.visible);
        EXPECT_EQ (widget.getUsableRect(), c.content) << c.position << " " << c.labelWidth;
    }
}

TEST_F (TreskComponentTest, RectangleTextGivesTheBoundsAndATransformStopsTheLayout)
{
    auto& widget = make();

    // Commas and semicolons are accepted as separators on input, but the property is rewritten
    // with single spaces.
    widget.setProperty (TreskIds::componentRectangle, "10,20;30 40");
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "10 20 30 40");

    widget.setTransform (juce::AffineTransform::rotation (0.5f));
    // Once a transform is set, new bounds neither rewrite the rectangle property nor move the
    // label, so both must still show the state from before setBounds.
    const auto labelBefore = widget.getNameLabel().getBounds();
    widget.setBounds (1, 2, 80, 90);
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "10 20 30 40");
    EXPECT_EQ (widget.getNameLabel().getBounds(), labelBefore);
}

TEST_F (TreskComponentTest, RectangleTextHoldsAnyBoundsAndReadsBack)
{
    // Covers the empty rectangle, negative positions and extreme values. In the last case the
    // right edge is -max + max = 0, so the rectangle's own arithmetic does not overflow.
    const juce::Rectangle<int> cases[] = {
        { 0, 0, 0, 0 },
        { -40, -7, 3, 1 },
        { -std::numeric_limits<int>::max(), -std::numeric_limits<int>::max(),
          std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
    };

    for (auto r : cases)
    {
        const auto text = TreskComponent::rectangleToText (r);
        EXPECT_EQ (text, juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
                             + juce::String (r.getHeight()));
        EXPECT_EQ (TreskComponent::rectangleFromText (text), r) << text;
    }
}

TEST_F (TreskComponentTest, OnlyAUserGestureWritesTheBoundsUndoably)
{
    // Empties the history left by the set-up, so that each canUndo below answers for this widget's
    // steps alone.
    undo().clearUndoHistory();

    juce::ValueTree saved (TreskIds::component);
    saved.setProperty (TreskIds::componentRectangle, "1 2 30 40", nullptr);
    auto& widget = make (saved);
    EXPECT_FALSE (undo().canUndo()) << "restore";

    widget.setBounds (5, 6, 70, 80);
    EXPECT_FALSE (undo().canUndo()) << "code";

    // Turning snapping on resizes the widget at once: 70 / 8 = 8.75 rounds to 9 steps, which is
    // 72. The stored rectangle follows, still without an undo step.
    widget.setProperty (TreskIds::componentSnapSize, 8);
    EXPECT_FALSE (undo().canUndo()) << "snap";
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "5 6 72 80");

    undo().beginNewTransaction();
    // Bounds set between beginGesture and endGesture count as the user's and become undoable. The
    // width of 40 is already a multiple of 8, so snapping does not alter it.
    undo().beginGesture();
    widget.setBounds (9, 9, 40, 40);
    undo().endGesture();
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "9 9 40 40");
    // One action in one transaction makes 1 + 1.
    EXPECT_EQ (undo().getNumActionsInCurrentTransaction() + undo().getUndoDescriptions().size(), 2);

    ASSERT_TRUE (undo().undo());
    // The undo returns to the snapped width of 72, not the 70 first asked for, and restores the
    // component's bounds along with the property. Nothing else is left to undo.
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "5 6 72 80");
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (5, 6, 72, 80));
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (TreskComponentTest, DisabledRadioGroupAndColourTexts)
{
    auto& widget = make();
    widget.setProperty (TreskIds::componentDisabled, true);
    for (auto* child : widget.getChildren())
        EXPECT_FALSE (child->isEnabled());
    EXPECT_FALSE (widget.getNameLabel().isEnabled());
    widget.setProperty (TreskIds::componentDisabled, false);
    EXPECT_TRUE (widget.getNameLabel().isEnabled());

    // Joining a group adds one entry to the panel's list. Going from group 3 to group 5 must not
    // add a second, so the size stays at before + 1 until id 0 takes the widget out.
    const int before = panel->getComponentListSize();
    widget.setProperty (TreskIds::componentRadioGroupId, 3);
    widget.setProperty (TreskIds::componentRadioGroupId, 5);
    EXPECT_EQ (panel->getComponentListSize(), before + 1);
    widget.setProperty (TreskIds::componentRadioGroupId, 0);
    EXPECT_EQ (panel->getComponentListSize(), before);

    struct Case { const char* text; juce::uint32 argb; };
    // The 0x prefix is optional. Text without hex digits gives 0, which is fully transparent, and
    // of ten digits the last eight count, so 1122334455 becomes 22334455.
    for (auto c : { Case { "0xff000000", 0xff000000 }, Case { "ff000000", 0xff000000 }, Case { "zz", 0 },
                    Case { "0x1122334455", 0x22334455 } })
        EXPECT_EQ (TreskComponent::colourFromText (c.text).getARGB(), c.argb) << c.text;
}

TEST_F (TreskComponentTest, SelectionShowsTheBorderOfUnlockedWidgetsOnly)
{
    auto& selection = editor->getSelection();
    auto& widget = make();
    widget.setSize (60, 40);
    selection.addChangeListener (&widget);
    ChangeCounter changes;
    selection.addChangeListener (&changes);

    struct Case { bool locked, selected, borderShown; };
    // A locked widget shows no border even when selected. In the third case deselectAll clears
    // what the second case selected, so the border has to go from shown to hidden.
    for (auto c : { Case { true, true, false }, Case { false, true, true }, Case { false, false, false } })
    {
        widget.setProperty (TreskIds::componentIsLocked, c.locked);
        selection.deselectAll();
        if (c.selected)
            selection.selectOnly (&widget);

        // Read after the selection has changed and before the loop is pumped. This relies on the
        // callback being asynchronous: one delivered during the change would already be in the
        // count and the wait would time out.
        const int seen = changes.count;
        ASSERT_TRUE (pumpUntil ([&] { return changes.count > seen; }, 2000));
        EXPECT_EQ (widget.getResizableBorder().isVisible(), c.borderShown) << c.locked << c.selected;
    }

    EXPECT_EQ (widget.getResizableBorder().getBounds(), widget.getLocalBounds());
    // The counter is a local object and the selection holds a pointer to it, so it must be
    // unregistered before the test returns.
    selection.removeChangeListener (&changes);
}

TEST_F (TreskComponentTest, ADeletedSelectedWidgetIsNeverCalledBack)
{
    auto& selection = editor->getSelection();
    auto& widget = make();
    selection.addChangeListener (&widget);
    ChangeCounter changes;
    selection.addChangeListener (&changes);
    selection.selectOnly (&widget);

    // Deletes the widget before the message loop has run, so the callback for its selection has
    // not been delivered yet. The selection must drop the widget at once, not when the message
    // arrives.
    modulator->setComponent (nullptr);
    EXPECT_EQ (selection.getNumSelected(), 0);

    // Under AddressSanitizer a call into the deleted widget would fail here.
    selection.selectOnly (nullptr);
    selection.deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 2000));
    selection.removeChangeListener (&changes);
}

TEST_F (TreskComponentTest, EditModeShowsInvisibleWidgetsAndDisablesInnerComponents)
{
    auto& widget = make();
    juce::Label inner;
    widget.addInternalComponent (&inner);

    editor->setProperty (TreskIds::uiPanelEditMode, false);
    // This alpha applies to a widget that is already hidden when edit mode starts.
    editor->setProperty (TreskIds::uiPanelInvisibleComponentAlpha, 0.3);
    widget.setProperty (TreskIds::componentVisibility, false);
    EXPECT_FALSE (widget.isVisible());

    editor->setProperty (TreskIds::uiPanelEditMode, true);
    widget.panelEditModeChanged (true);
    EXPECT_TRUE (widget.isVisible());
    // JUCE keeps a component's alpha in 8 bits, so 0.3 comes back as a nearby multiple of 1/255.
    // Hence the tolerance.
    EXPECT_NEAR (widget.getAlpha(), 0.3f, 0.01f);

    widget.setProperty (TreskIds::componentVisibility, true);
    EXPECT_FLOAT_EQ (widget.getAlpha(), 1.0f);
    widget.setProperty (TreskIds::componentVisibility, false);
    // Hiding a widget while edit mode is on gives it an alpha of 0.5, unlike the editor's 0.3 for
    // one that was hidden beforehand. Either way it stays visible and can still be edited.
    EXPECT_NEAR (widget.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (widget.isVisible());

    editor->setProperty (TreskIds::uiPanelEditMode, false);
    widget.panelEditModeChanged (false);
    EXPECT_FALSE (widget.isVisible());

    editor->setProperty (TreskIds::uiPanelDisabledOnEdit, true);
    // The editor's edit mode property is false at this point, so the argument alone makes the
    // widget disable its inner components. Its name label and resizable border are left enabled.
    widget.panelEditModeChanged (true);
    EXPECT_FALSE (inner.isEnabled());
    EXPECT_TRUE (widget.getNameLabel().isEnabled());
    EXPECT_TRUE (widget.getResizableBorder().isEnabled());
    widget.panelEditModeChanged (false);
    EXPECT_TRUE (inner.isEnabled());

    // The label is local to the test, while the widget lives on in the modulator until TearDown,
    // so it must be taken out before it is destroyed.
    widget.removeChildComponent (&inner);
}

TEST_F (TreskComponentTest, EffectsFollowTheEffectProperties)
{
    auto& widget = make();
    // The effect property starts as the number 0, not as a name, and that also means no effect.
    EXPECT_EQ (widget.getCurrentEffect(), nullptr) << "initial 0";

    widget.setProperty (TreskIds::componentEffect, "Shadow");
    EXPECT_EQ (widget.getCurrentEffect(), widget.getShadowEffect());
    widget.setProperty (TreskIds::componentEffect, "No Effect");
    EXPECT_EQ (widget.getCurrentEffect(), nullptr);

    // The radius is written before the effect is chosen, so the glow has to pick up a value that
    // was set earlier.
    widget.setProperty (TreskIds::componentEffectRadius, 5.5);
    widget.setProperty (TreskIds::componentEffect, "Glow");
    ASSERT_NE (widget.getGlowEffect(), nullptr);
    EXPECT_EQ (widget.getCurrentEffect(), widget.getGlowEffect());

    // The effects keep their settings private; their drawing shows them.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    juce::Image source (juce::Image::ARGB, 40, 40, true);
    // A single white pixel shows the shape of the blur, so another radius or colour gives other
    // pixels around it.
    source.setPixelAt (20, 20, juce::Colours::white);
    juce::Image glowImage (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics glowGraphics (glowImage);
        juce::GlowEffect reference;
        reference.setGlowProperties (5.5f, juce::Colours::black);
        reference.applyEffect (source, glowGraphics, 1.0f, 1.0f);
    }
    widget.getGlowEffect()->applyEffect (source, g, 1.0f, 1.0f);
    EXPECT_EQ (image.getPixelAt (24, 20), glowImage.getPixelAt (24, 20));

    widget.setProperty (TreskIds::componentEffect, "Shadow");
    juce::Image shadowImage (juce::Image::ARGB, 40, 40, true), expectedShadow (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics sg (shadowImage), eg (expectedShadow);
        widget.getShadowEffect()->applyEffect (source, sg, 1.0f, 1.0f);
        juce::DropShadowEffect reference;
        // The shadow takes a whole radius, so 5.5 becomes 5 here, while the glow above keeps the
        // fraction.
        reference.setShadowProperties (juce::DropShadow (juce::Colours::black, 5, {}));
        reference.applyEffect (source, eg, 1.0f, 1.0f);
    }
    // Runs from 6 pixels left of the dot at x = 20 to 6 pixels right of it, one more than the
    // radius of 5 on both sides.
    for (int x = 14; x < 27; ++x)
        EXPECT_EQ (shadowImage.getPixelAt (x, 20), expectedShadow.getPixelAt (x, 20)) << x;
}

TEST_F (TreskComponentTest, TextForValueAndInternalFunction)
{
    auto& widget = make();

    struct TextCase { double value; int decimals; const char* text; };
    // Without decimals the value is cut towards zero and not rounded: 2.5 gives "2" and -3.7 gives
    // "-3". With two decimals it is padded to "2.50".
    for (auto c : { TextCase { 2.5, 0, "2" }, TextCase { 2.5, 2, "2.50" }, TextCase { -3.7, 0, "-3" } })
    {
        widget.setProperty (TreskIds::componentValueDecimalPlaces, c.decimals);
        EXPECT_EQ (widget.getTextForValue (c.value), c.text);
    }

    // This property is not among the defaults, so a new widget does not have it at all.
    EXPECT_FALSE (widget.hasInternalFunction()) << "missing";

    struct FunctionCase { juce::var value; bool has; };
    // "-- None", empty text and zero, as number or as text, mean no function. Other numbers count,
    // whether stored as text or not.
    for (auto& c : { FunctionCase { "-- None", false }, FunctionCase { "", false }, FunctionCase { 0, false },
                     FunctionCase { "0", false }, FunctionCase { "1", true }, FunctionCase { 2, true } })
    {
        widget.setProperty (TreskIds::componentInternalFunction, c.value);
        EXPECT_EQ (widget.hasInternalFunction(), c.has) << c.value.toString();
    }
}

TEST_F (TreskComponentTest, CustomLookAndFeelFromCodeAndFromScripts)
{
    auto& widget = make();
    juce::LookAndFeel_V3 lookAndFeel;

    widget.setCustomLookAndFeel (&lookAndFeel);
    EXPECT_EQ (&widget.getLookAndFeel(), &lookAndFeel);
    ASSERT_EQ (widget.lookAndFeels.size(), 1u);
    EXPECT_EQ (widget.lookAndFeels[0], &lookAndFeel);

    // Makes a log just when no instance exists yet. It is declared before the capture, so it is
    // destroyed after it and the capture's reference stays valid.
    std::unique_ptr<TreskLog> ownLog;
    if (TreskLog::getInstance() == nullptr)
        ownLog = std::make_unique<TreskLog> (false);
    TreskLogCapture capture (*TreskLog::getInstance());

    auto* L = panel->getLuaManager()->getLuaState();
    ASSERT_NE (L, nullptr);
    // A Lua number can't be cast to a look and feel. The call logs one warning, keeps the current
    // look and feel and does not run the change callback, so the list stays at one entry.
    widget.setCustomLookAndFeel (luabind::object (L, 5));
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty(); }, 2000));
    ASSERT_EQ (capture.messages.size(), 1u);
    EXPECT_EQ (capture.messages[0].level, TreskLog::Warn);
    EXPECT_TRUE (capture.messages[0].message.startsWith ("Unable to cast passed LookAndFeel object to anything usable: "));
    EXPECT_EQ (&widget.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (widget.lookAndFeels.size(), 1u);

    lua_pushnil (L);
    luabind::object nil (luabind::from_stack (L, -1));
    // The luabind object holds its own reference to the value, so the nil can be popped to leave
    // the Lua stack as it was.
    lua_pop (L, 1);
    widget.setCustomLookAndFeel (nil);
    EXPECT_EQ (widget.lookAndFeels.size(), 2u);
    EXPECT_NE (&widget.getLookAndFeel(), &lookAndFeel) << "nil is none";
    // The widget outlives the local look and feel, so it must not refer to it when the test ends.
    widget.setLookAndFeel (nullptr);
}

namespace
{
    // Builds a single undragged click at (2, 2). The target is the component that the event is
    // relative to, and the widget is passed as the one it first came from, so a press on a child
    // such as the name label can be imitated.
    juce::MouseEvent pressOn (juce::Component& target, juce::Component& widget)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &widget, now, { 2.0f, 2.0f }, now, 1, false };
    }
}

TEST_F (TreskComponentTest, LuaMouseCallbacksCallPanelMethods)
{
    auto& lua = *panel->getLuaManager();
    auto& methods = lua.getMethodManager();
    // The callbacks add to these globals, and Lua raises an error on arithmetic with nil, so they
    // need a value first.
    ASSERT_TRUE (lua.runCode ("downs = 0; others = 0; failures = 0"));

    auto add = [&] (const juce::String& name, const juce::String& code)
    {
        methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
        ASSERT_NE (methods.getMethod (name), nullptr);
        // A failed ASSERT inside the lambda leaves just the lambda, not the test.
        ASSERT_TRUE (methods.getMethod (name)->isValid()) << name;
    };
    add ("onDown", "function onDown (widget, event)\n"
                   "  downs = downs + 1\n"
                   "  widgetClass = class_info (widget).name; eventClass = class_info (event).name\n"
                   "end");
    add ("onOther", "function onOther (widget, event) others = others + 1 end");
    add ("onFail", "function onFail (widget, event) failures = failures + 1; error (\"broken\") end");

    auto& widget = make();
    widget.setSize (60, 40);
    auto global = [&] (const char* name) { return std::stoi (evalLua (lua, name)); };

    widget.setProperty (TreskIds::componentLuaMouseDown, "onDown");
    widget.mouseDown (pressOn (widget, widget));
    // A press on the name label runs the widget's callback as well, which brings the count to 2.
    widget.mouseDown (pressOn (widget.getNameLabel(), widget));
    EXPECT_EQ (global ("downs"), 2) << methods.getLastError();
    EXPECT_EQ (evalLua (lua, "widgetClass"), "TreskComponent");
    EXPECT_EQ (evalLua (lua, "eventClass"), "MouseEvent");

    struct Case { const char* name; int expectedDowns; };
    // The counts run on from 2, so the order matters. An empty name leaves onDown in force and
    // gives 3, "-- None" turns it off, setting onDown again gives 4, and an unknown name calls
    // nothing.
    for (auto c : { Case { "", 3 }, Case { "-- None", 3 }, Case { "onDown", 4 }, Case { "noSuchMethod", 4 } })
    {
        widget.setProperty (TreskIds::componentLuaMouseDown, c.name);
        widget.mouseDown (pressOn (widget, widget));
        EXPECT_EQ (global ("downs"), c.expectedDowns) << c.name;
    }

    // Each of the seven handlers reaches its own property's method.
    widget.setProperty (TreskIds::componentLuaMouseMoved, "onOther");
    widget.setProperty (TreskIds::componentLuaMouseUp, "onOther");
    widget.setProperty (TreskIds::componentLuaMouseDrag, "onOther");
    widget.setProperty (TreskIds::componentLuaMouseDoubleClick, "onOther");
    widget.setProperty (TreskIds::componentLuaMouseEnter, "onOther");
    widget.setProperty (TreskIds::componentLuaMouseExit, "onOther");
    const auto e = pressOn (widget, widget);
    widget.mouseMove (e);
    widget.mouseUp (e);
    widget.mouseDrag (e);
    widget.mouseDoubleClick (e);
    widget.mouseEnter (e);
    widget.mouseExit (e);
    EXPECT_EQ (global ("others"), 6);

    widget.setProperty (TreskIds::componentLuaMouseUp, "onFail");
    // The Lua error marks the method invalid, and the second mouseUp then skips it. That is why
    // failures stays at 1 after two events.
    widget.mouseUp (e);
    EXPECT_FALSE (methods.getMethod ("onFail")->isValid());
    widget.mouseUp (e);
    EXPECT_EQ (global ("failures"), 1);
}

TEST_F (TreskComponentTest, LargeWidgetsBlurTheirEffectsOverWhatTheyCanDrawInTime)
{
    // A blur costs the widget's pixels times the shadow's radius, or times
    // the square of the glow's kernel: a shadow of radius 255 over 1,024 x
    // 1,024 pixels took seconds a paint, a glow of 32 over 512 x 512 more.
    // They keep their effect, over a shorter radius; small widgets keep theirs.
    struct Square : TreskPlainTestWidget
    {
        using TreskPlainTestWidget::TreskPlainTestWidget;
        void paint (juce::Graphics& g) override
        {
            // Leaves a transparent margin around the centred square, where the effect alone can
            // put pixels.
            g.setColour (juce::Colours::white);
            g.fillRect (getLocalBounds().withSizeKeepingCentre (100, 100));
        }
    };

    struct Case { const char* effect; int size; int radius; int distance; bool reaches; };
    for (auto c : { Case { "Shadow", 1024, 255, 10, false }, Case { "Glow", 512, 32, 20, false },
                    Case { "Shadow", 200, 40, 10, true }, Case { "Glow", 200, 8, 5, true } })
    {
        SCOPED_TRACE (juce::String (c.effect) + " " + juce::String (c.size));
        Square widget (*modulator);
        widget.restoreState (juce::ValueTree (TreskIds::component));
        // The label would draw inside the same image, so it is turned off to leave the square as
        // the sole source of the effect.
        widget.setProperty (TreskIds::componentLabelVisible, false);
        widget.setSize (c.size, c.size);
        widget.setProperty (TreskIds::componentEffectRadius, c.radius);
        widget.setProperty (TreskIds::componentEffect, c.effect);
        ASSERT_NE (widget.getCurrentEffect(), nullptr);

        juce::Image image (juce::Image::ARGB, c.size, c.size, true);
        {
            juce::Graphics g (image);
            // JUCE applies a component's effect in paintEntireComponent. Calling paint directly
            // would draw the bare square.
            widget.paintEntireComponent (g, false);
        }

        // The square ends 50 pixels right of the centre, so this samples the given distance beyond
        // its edge. For the large shadow that is x = 512 + 50 + 10 = 572, well within a radius of
        // 255, so an alpha of 0 there proves that the radius was shortened.
        const auto alpha = image.getPixelAt (c.size / 2 + 50 + c.distance, c.size / 2).getAlpha();
        EXPECT_EQ (alpha > 0, c.reaches) << (int) alpha;
    }
}

TEST_F (TreskComponentTest, AWidgetsEffectFollowsThePixelsItCoversAtItsDisplaysScale)
{
    // The framework draws the effect into an image at the display's scale:
    // on a display at 2x a widget of 1,200 points a side covers 2,400 pixels.
    struct Case { double scale; const char* effect; int size; bool kept; };
    // At 2x a side of 1,200 covers 2,400 x 2,400 = 5.76 million pixels and the effect is dropped,
    // while a side of 1,000 covers 4 million and keeps it. The same 1,200 at 1x is just 1.44
    // million. The outcome is the same for both effects.
    for (auto c : { Case { 1.0, "Shadow", 1200, true }, Case { 2.0, "Shadow", 1200, false },
                    Case { 2.0, "Shadow", 1000, true }, Case { 1.0, "Glow", 1200, true },
                    Case { 2.0, "Glow", 1200, false }, Case { 2.0, "Glow", 1000, true } })
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + c.effect + " " + juce::String (c.size));
        // Created before the widget, so the scale is in force when the effect is chosen and the
        // display outlives the widget in each pass.
        const TreskScaledDisplay display (c.scale);
        TreskPlainTestWidget widget (*modulator);
        widget.restoreState (juce::ValueTree (TreskIds::component));
        widget.setSize (c.size, c.size);
        widget.setProperty (TreskIds::componentEffect, c.effect);
        EXPECT_EQ (widget.getCurrentEffect() != nullptr, c.kept);
    }
}
