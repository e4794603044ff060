// The XY surface: where its point lies gives the values of two other
// modulators, handed on as the point is dragged; its menu picks them; its
// painting from its properties.
#include "TreskWidgetFixture.h"
#include "TreskSyntheticMouse.h"
#include "../lua/TreskLuaTestSupport.h"

#include "foundation/TreskNumbers.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelResourceManager.h"
#include "widgets/TreskXYSurface.h"

// Checks an XY surface from its pure conversions between pixels and values up to complete panels.
// The helpers build a surface from a saved tree, make destinations with a known value, and turn
// mouse positions into presses and drags. A move of the point passes through the conversion to the
// destinations' processors and, with the loopback connected, shows up as MIDI in sentEvents. In
// the other direction, a destination's value places the point. Destinations are mostly made before
// the surface, and sent blocks and dialog records are cleared just before the step being measured,
// so that preparation does not count.
class TreskXYSurfaceTest : public TreskWidgetTest
{
protected:
    /** A surface whose content is its whole 256 × 256 (name label hidden). */
    TreskXYSurface& makeSurface (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        auto tree = savedWidget (TreskIds::uiXYSurface, saved);
        // A caller that passes its own label setting keeps it; the label is hidden just where the
        // tree says nothing, so that the content fills the widget and pixel positions equal
        // content positions.
        if (! tree.hasProperty (TreskIds::componentLabelVisible))
            tree.setProperty (TreskIds::componentLabelVisible, false, nullptr);
        auto* widget = dynamic_cast<TreskXYSurface*> (&makeWidgetFromTree (tree, 9));
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    /** A modulator with a slider sending controller `number`. */
    TreskModulator& destination (const juce::String& name, int number, double value = 64.0)
    {
        // The value is in place when this returns, so a surface made afterwards finds its
        // destination at `value` and can put its point there.
        auto& m = addController (name, number);
        m.getProcessor().setValueGeneric ({ value, changedByGUI }, false, true);
        return m;
    }

    /** Puts the point's centre at (x, y) of the surface. */
    static void centreAt (TreskXYSurface& surface, int x, int y)
    {
        auto& point = surface.getPoint();
        // The point may hang over the content's edge: for (0, 256) its 16 × 16 box starts at (-8,
        // 248), and that is what makes both ends of the value range reachable.
        point.setTopLeftPosition (x - point.getWidth() / 2, y - point.getHeight() / 2);
    }

    /** A press on the point's centre, then a drag of the mouse to each
        position of the surface. */
    static void dragPoint (TreskXYSurface& surface, std::initializer_list<juce::Point<float>> to)
    {
        auto& point = surface.getPoint();
        // Pressing on the exact centre leaves no offset between mouse and centre, so a drag to
        // (20, 40) puts the centre at (20, 40). The press is given in the point's coordinates, the
        // drags in the surface's.
        const auto centre = juce::Point<float> ((float) point.getWidth() / 2, (float) point.getHeight() / 2);
        point.mouseDown (treskMouseEvent (point, centre));
        for (auto p : to)
            point.mouseDrag (treskMouseEvent (surface, p));
    }

    static juce::Image snapshot (juce::Component& c)
    {
        // The area is the component's own bounds at scale 1, so a pixel of the image has the same
        // coordinates as in the component.
        return c.createComponentSnapshot (c.getLocalBounds(), false);
    }

    /** The items of a menu as "id:text", "[text]" for a header, "text>" for
        a sub-menu and a "*" after a ticked item. */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        // The iterator stays on this level and does not enter sub-menus; describeSubMenu looks
        // into those. A separator would appear as "0:", so comparing the whole list also shows
        // that there is none.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& i = it.getItem();
            if (i.isSectionHeader)
                items.add ("[" + i.text + "]");
            else if (i.subMenu != nullptr)
                items.add (i.text + ">");
            else
                items.add (juce::String (i.itemID) + ":" + i.text + (i.isTicked ? "*" : ""));
        }
        return items;
    }

    static juce::StringArray describeSubMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name && it.getItem().subMenu != nullptr)
                return describe (*it.getItem().subMenu);
        // An absent sub-menu gives an empty list, which makes the caller's comparison fail instead
        // of crashing on a null pointer.
        return {};
    }

    // One shared object keeps the menus that were opened and the answers queued for them, so tests
    // clear its records before they count.
    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
};

//==============================================================================
TEST_F (TreskXYSurfaceTest, PositionsMapToValues)
{
    // Position and size are pixels along one axis; the result runs from 0 at the start to the
    // maximum at the end, or the other way round when flipped.
    struct Case
    {
        const char* what;
        int position, size;
        double maximum;
        bool flip;
        int expected;
    };

    // The flipped centre shows the order of the steps: 63.5 is first rounded to 64 and then taken
    // from 127, giving 63; rounding after the subtraction would give 64. In the last case 65536 *
    // 65536 exceeds an int, and the result is held to 2147483520, the largest float below 2^31.
    const Case cases[] = {
        { "centre: 63.5 rounds to the even 64", 128, 256, 127, false, 64 },
        { "left edge", 0, 256, 127, false, 0 },
        { "right edge", 256, 256, 127, false, 127 },
        { "flipped left edge", 0, 256, 127, true, 127 },
        { "flipped right edge", 256, 256, 127, true, 0 },
        { "flipped centre", 128, 256, 127, true, 63 },
        { "65.48 rounds down", 132, 256, 127, false, 65 },
        { "a fractional maximum, flipped: truncated", 0, 256, 10.5, true, 10 },
        { "a negative maximum", 128, 256, -100, false, -50 },
        { "an empty axis never divides", 128, 0, 127, false, 0 },
        { "an empty axis, flipped", 128, 0, 127, true, 0 },
        { "a zero maximum", 128, 256, 0, false, 0 },
        { "a zero maximum, flipped", 128, 256, 0, true, 0 },
        { "far beyond the content: held to the int range", 65536, 1, 65536, false, 2147483520 },
    };

    for (auto& c : cases)
        EXPECT_EQ (TreskXYSurface::valueForPosition (c.position, c.size, c.maximum, c.flip), c.expected) << c.what;

    // Through the widget: its point's centre on its content.
    auto& surface = makeSurface();
    // The positions and labels below rest on these two rectangles: a content that starts at 0 and
    // a point of 16 pixels, whose centre is 8 from its corner.
    ASSERT_EQ (surface.getContentRect(), juce::Rectangle<int> (0, 0, 256, 256));
    ASSERT_EQ (surface.getPoint().getBounds(), juce::Rectangle<int> (128, 128, 16, 16));

    struct WidgetCase { int x, y; bool flipX; const char* label; };
    for (auto c : { WidgetCase { 128, 128, false, "X=64 Y=64" }, WidgetCase { 0, 256, false, "X=0 Y=127" },
                    WidgetCase { 256, 0, false, "X=127 Y=0" }, WidgetCase { 0, 128, true, "X=127 Y=64" } })
    {
        // Set in each round, so that a flip does not carry over into the next one. It is still on
        // after the loop, which does not matter to the Y values checked afterwards.
        surface.setProperty (TreskIds::uiXYSuraceXFlip, c.flipX);
        centreAt (surface, c.x, c.y);
        EXPECT_EQ (surface.getLabelText(), c.label);
    }

    // Content of height 0, and a maximum of 0: no value, and no undefined
    // arithmetic (the sanitizers watch the casts).
    surface.setProperty (TreskIds::componentRectangle, "0 0 256 0");
    EXPECT_EQ (surface.getContentRect().getHeight(), 0);
    EXPECT_EQ (surface.getValueY(), 0);
    // The height is put back before the maximum becomes 0, so that each zero is tested by itself.
    surface.setProperty (TreskIds::componentRectangle, "0 0 256 256");
    surface.setProperty (TreskIds::uiXYSurfaceMaxY, 0);
    EXPECT_EQ (surface.getValueY(), 0);
}

TEST_F (TreskXYSurfaceTest, ValuesMapBackToPositions)
{
    // `edge` is the position to fall back on when value, maximum and size give no usable quotient.
    struct Case { const char* what; double value, maximum; int size; bool flip; int edge, expected; };
    // The plain case is 64 / 127 * 256 = 129.008, so pixel 129. NaN needs a case of its own
    // because it fails the comparisons of an ordinary clamp, while 1.0e300 is a number and can be
    // clamped.
    const Case cases[] = {
        { "0", 0, 127, 256, false, 0, 0 },
        { "the maximum", 127, 127, 256, false, 0, 256 },
        { "64", 64, 127, 256, false, 0, 129 },
        { "flipped maximum", 127, 127, 256, true, 0, 0 },
        { "a zero maximum goes to the edge", 64, 0, 256, false, 14, 14 },
        { "an empty axis goes to the edge", 64, 127, 0, false, 14, 14 },
        { "a value that is no number goes to the edge", std::numeric_limits<double>::quiet_NaN(), 127, 256, false, 3, 3 },
        { "a huge value is held to the pixel range", 1.0e300, 127, 256, false, 0, TreskNumbers::maxPixels },
    };

    for (auto& c : cases)
        EXPECT_EQ (TreskXYSurface::positionForValue (c.value, c.size, c.maximum, c.flip, c.edge), c.expected) << c.what;

    // Every value of the default surface comes back from where it is placed.
    for (int v = 0; v <= 127; ++v)
    {
        // This works because a value is about 2.016 pixels wide. Rounding to a pixel shifts the
        // position by at most half a pixel, or about 0.25 of a value, so rounding back finds the
        // same number: 1 goes to pixel 2, which reads 0.99 and so 1. With a maximum well above the
        // size it would not hold.
        const int centre = TreskXYSurface::positionForValue (v, 256, 127, false, 0);
        EXPECT_EQ (TreskXYSurface::valueForPosition (centre, 256, 127, false), v) << v;
    }
}

//==============================================================================
TEST_F (TreskXYSurfaceTest, ANewSurfacePaintsAPlainBackgroundWithOutlineAndRulers)
{
    auto& surface = makeSurface();
    const auto image = snapshot (surface);
    // The points sampled against this colour lie off the multiples of 8 (21 = 16 + 5, 59 = 56 + 3)
    // and away from the tracking lines at 136, so that no line covers them.
    const juce::Colour background (0xff222222);

    // The gradient type texts "Radial" and "0xff909090" read as type 0: plain.
    for (auto p : { juce::Point<int> (21, 21), juce::Point<int> (229, 37), juce::Point<int> (37, 213),
                    juce::Point<int> (101, 59) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), background) << p.toString();

    // Rulers every 8 pixels, lighter than the background.
    for (auto p : { juce::Point<int> (16, 21), juce::Point<int> (21, 16), juce::Point<int> (64, 101),
                    juce::Point<int> (101, 64) })
    {
        // One coordinate of each sample is a multiple of 8 and the other is not, so a single ruler
        // is tested and not a crossing of two.
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_GT (c.getRed(), background.getRed()) << p.toString();
        EXPECT_EQ (c.getRed(), c.getGreen()) << p.toString();
        EXPECT_EQ (c.getRed(), c.getBlue()) << p.toString();
        // Staying under 0x40 keeps rulers apart from the outline, which must reach at least 0x50
        // below; neither check can pass by hitting the other's pixels.
        EXPECT_LT (c.getRed(), 0x40) << p.toString();
    }

    // The grey outline on the content's edge.
    for (auto p : { juce::Point<int> (0, 101), juce::Point<int> (101, 0), juce::Point<int> (255, 101) })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_GE (c.getRed(), 0x50) << p.toString();
        EXPECT_EQ (c.getRed(), c.getGreen()) << p.toString();
        EXPECT_EQ (c.getRed(), c.getBlue()) << p.toString();
    }

    // The tracking lines through the point's centre, in white.
    EXPECT_EQ (image.getPixelAt (136, 21), juce::Colours::white);
    // The new point's corner is at 128 and half its size is 8, which gives 136. That is also a
    // multiple of 8, so pure white shows the tracking line covering the ruler there. At 21 the
    // sample is well clear of the point itself.
    EXPECT_EQ (image.getPixelAt (21, 136), juce::Colours::white);

    // A grain of 1 or 2 draws no rulers; 0 or less skips them.
    for (auto grain : { 2, 1, 0, -3 })
    {
        surface.setProperty (TreskIds::uiXYSurfaceGradientGrain, grain);
        // Pixel 16 carried a ruler at the default spacing and is a multiple of 1 and 2 as well, so
        // rulers drawn at those grains would show here.
        EXPECT_EQ (snapshot (surface).getPixelAt (16, 21), background) << grain;
    }
}

TEST_F (TreskXYSurfaceTest, ABackgroundImageIsTiledOrPlaced)
{
    // A 32 × 16 blue image: placed centred it fits the width, 128 high in
    // the middle; tiled it covers all.
    juce::Image blue (juce::Image::ARGB, 32, 16, true);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    const auto file = home.getChildFile ("blue.png");
    {
        // The inner scope closes the stream, so the file is completely written before the resource
        // manager reads it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (blue, out));
    }
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "blue").wasOk());

    auto& surface = makeSurface ({ { TreskIds::uiXYSurfaceBgImageResource, "blue" },
                                   { TreskIds::uiXYSurfaceBgImageLayout, 36 },
                                   { TreskIds::uiXYSurfaceXTrackEnabled, false } });
    ASSERT_TRUE (surface.getBackgroundImage().isValid());

    // Fitted to the width, the 32 × 16 image grows eight times to 256 × 128 and covers y from 64
    // to 192. So y = 21 still shows the background and y = 101 the image.
    auto image = snapshot (surface);
    EXPECT_EQ (image.getPixelAt (21, 21), juce::Colour (0xff222222));
    EXPECT_EQ (image.getPixelAt (21, 101), juce::Colours::blue);

    surface.setProperty (TreskIds::uiXYSurfaceBgImageLayout, 8192);
    image = snapshot (surface);
    EXPECT_EQ (image.getPixelAt (21, 21), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (21, 101), juce::Colours::blue);

    // Half the opacity lets the background through.
    surface.setProperty (TreskIds::uiXYSurfaceBgImageAlpha, 128);
    // Blue at half opacity over 0x22 gives a red of about 0x11 and a blue of about 0x90. The wide
    // bounds leave room for rounding but exclude both an opaque and an invisible image.
    const auto half = snapshot (surface).getPixelAt (21, 21);
    EXPECT_GT (half.getRed(), 0x08);
    EXPECT_LT (half.getBlue(), 0xf0);

    surface.setProperty (TreskIds::uiXYSurfaceBgImageResource, "-- None");
    EXPECT_FALSE (surface.getBackgroundImage().isValid());
}

//==============================================================================
TEST_F (TreskXYSurfaceTest, ARestoredPanelPlacesThePointOnItsDestinations)
{
    juce::ValueTree saved (TreskIds::panel);
    saved.setProperty (TreskIds::name, "Pads", nullptr);
    saved.setProperty (TreskIds::panelMidiOutputDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, false, nullptr);
    saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

    // The calls append in order, and that order is the one in which the panel finds its
    // modulators. Each call needs a widget tree of its own, since a ValueTree has one parent at a
    // time.
    auto addModulator = [&] (const juce::String& name, int value, juce::ValueTree widget, int number)
    {
        juce::ValueTree m (TreskIds::modulator);
        m.setProperty (TreskIds::name, name, nullptr);
        m.setProperty (TreskIds::modulatorValue, value, nullptr);
        juce::ValueTree midi (TreskIds::midi);
        midi.setProperty (TreskIds::midiMessageType, CC, nullptr);
        midi.setProperty (TreskIds::midiMessageTreskNumber, number, nullptr);
        midi.setProperty (TreskIds::midiMessageChannel, 1, nullptr);
        m.appendChild (midi, nullptr);
        m.appendChild (widget, nullptr);
        saved.appendChild (m, nullptr);
    };

    // The surface comes first: its destinations, and their values, are not
    // there yet as it is made and told of its restore.
    auto pad = savedWidget (TreskIds::uiXYSurface, { { TreskIds::componentLabelVisible, false },
                                                     { TreskIds::componentRectangle, "0 0 256 256" },
                                                     { TreskIds::uiXYSurfaceDestinationX, "X" },
                                                     { TreskIds::uiXYSurfaceDestinationY, "Y" } });
    addModulator ("Pad", 0, pad, 9);
    addModulator ("X", 0, savedWidget (TreskIds::uiSlider), 1);
    addModulator ("Y", 127, savedWidget (TreskIds::uiSlider), 2);

    // The values come from the stored program (a panel among others) or
    // from the modulators themselves (a panel of its own).
    for (auto mode : { (int) TreskManager::InstanceMulti, (int) TreskManager::InstanceSingle })
    {
        SCOPED_TRACE (mode);
        // Set before the panel is made, so that the panel lives in this mode from its creation
        // through its restore.
        manager->setInstanceMode (mode);
        auto& loaded = makePanel ("Loaded");
        ASSERT_EQ (loaded.restoreState (saved), "");
        adoptEditor (loaded);
        if (mode != TreskManager::InstanceMulti)
            loaded.initAfterLoad (true);

        auto* surface = dynamic_cast<TreskXYSurface*> (loaded.getModulatorByName ("Pad")->getComponent());
        ASSERT_NE (surface, nullptr);
        EXPECT_TRUE (surface->isRestored());

        // Cleared before the message loop runs, so that whatever finding the destinations and
        // placing the point might send is still there for the check below.
        backend->clearSentBlocks();
        // The wait is for Y, the last modulator in the tree; X is checked straight afterwards and
        // must have been found by then.
        EXPECT_TRUE (pumpUntil ([&] { return surface->getDestinationY() != nullptr; }, 3000));
        EXPECT_EQ (surface->getDestinationX(), loaded.getModulatorByName ("X"));
        EXPECT_EQ (surface->getDestinationY(), loaded.getModulatorByName ("Y"));
        // X at 0 and Y at 127 put the centre on (0, 256), the content's bottom left corner, and
        // the corner of the point 8 pixels further left and up.
        EXPECT_EQ (surface->getPoint().getPosition(), juce::Point<int> (-8, 248));
        EXPECT_EQ (surface->getLabelText(), "X=0 Y=127");

        // Placing the point changed and sent nothing.
        EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");
        EXPECT_DOUBLE_EQ (loaded.getModulatorByName ("X")->getProcessor().getValue(), 0.0);
        EXPECT_DOUBLE_EQ (loaded.getModulatorByName ("Y")->getProcessor().getValue(), 127.0);
        EXPECT_FALSE (loaded.hasUnsavedChanges());
        EXPECT_FALSE (loaded.getUndoManager()->canUndo());
    }
    // The loop ends in the single mode, so the manager is put back to the mode the loop began
    // with.
    manager->setInstanceMode (TreskManager::InstanceMulti);
}

TEST_F (TreskXYSurfaceTest, ThePointComesBackWhereItWasSaved)
{
    // The saved position counts where no destination places the point.
    struct Case { const char* name; const char* saved; const char* destinationX; juce::Point<int> at; };
    // The two axes are treated separately. With X as destination, its value 0 gives -8 while the
    // saved 200 stays for y; in "1e300 -7" just the unusable x falls back to 128 and the -7 is
    // kept. A null `saved` leaves the property out, which differs from a text that cannot be read.
    const Case cases[] = {
        { "no destination", "40 200", "", { 40, 200 } },
        { "an X destination", "40 200", "X", { -8, 200 } },
        { "no position saved", nullptr, "", { 128, 128 } },
        { "a broken position", "forty", "", { 128, 128 } },
        { "a huge position", "1e300 -7", "", { 128, -7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree saved (TreskIds::panel);
        saved.setProperty (TreskIds::name, "Pads", nullptr);
        saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, false, nullptr);
        saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

        auto pad = savedWidget (TreskIds::uiXYSurface, { { TreskIds::componentLabelVisible, false },
                                                         { TreskIds::componentRectangle, "0 0 256 256" },
                                                         { TreskIds::uiXYSurfaceDestinationX, c.destinationX } });
        if (c.saved != nullptr)
            pad.setProperty (TreskIds::uiXYSurfacePointPosition, c.saved, nullptr);

        // Pad is again listed before X, so the destination does not exist yet when the surface is
        // restored. X is there in each case, but one case alone names it as a destination.
        for (auto [name, widget] : { std::pair<const char*, juce::ValueTree> { "Pad", pad },
                                     { "X", savedWidget (TreskIds::uiSlider) } })
        {
            juce::ValueTree m (TreskIds::modulator);
            m.setProperty (TreskIds::name, name, nullptr);
            m.setProperty (TreskIds::modulatorValue, 0, nullptr);
            m.appendChild (widget, nullptr);
            saved.appendChild (m, nullptr);
        }

        auto& loaded = makePanel ("Loaded");
        ASSERT_EQ (loaded.restoreState (saved), "");
        adoptEditor (loaded);
        auto* surface = dynamic_cast<TreskXYSurface*> (loaded.getModulatorByName ("Pad")->getComponent());
        ASSERT_NE (surface, nullptr);

        // Placing can take place after the restore has returned, so the position is awaited with
        // the message loop running.
        EXPECT_TRUE (pumpUntil ([&] { return surface->getPoint().getPosition() == c.at; }, 3000))
            << surface->getPoint().getPosition().toString();
        EXPECT_FALSE (loaded.hasUnsavedChanges());

        // Moved, it keeps its new place; a position set from outside moves it.
        surface->getPoint().setTopLeftPosition (10, 20);
        // The property holds the point's top left corner, not its centre, and is already written
        // when the move returns.
        EXPECT_EQ (surface->getProperty (TreskIds::uiXYSurfacePointPosition).toString(), "10 20");
        surface->setProperty (TreskIds::uiXYSurfacePointPosition, "30 50", false);
        // Y is compared by itself because it has no destination in any of the cases, whereas the
        // second case has one for X.
        EXPECT_TRUE (pumpUntil ([&] { return surface->getPoint().getY() == 50; }, 3000));
    }
}

TEST_F (TreskXYSurfaceTest, DraggingThePointSendsXThenY)
{
    connectLoopback();
    // Both destinations exist before the surface, which therefore finds them by name while it is
    // being made.
    auto& x = destination ("X", 1);
    auto& y = destination ("Y", 2);
    auto& surface = makeSurface ({ { TreskIds::uiXYSurfaceDestinationX, "X" },
                                   { TreskIds::uiXYSurfaceDestinationY, "Y" } });
    EXPECT_EQ (surface.getDestinationX(), &x);

    // The point sits on the destinations' 64 as it is made; moving it sends.
    EXPECT_EQ (surface.getLabelText(), "X=64 Y=64");
    // Giving the destinations their first values may have sent something too; from here on the
    // list holds what the drags send.
    backend->clearSentBlocks();

    dragPoint (surface, { { 20.0f, 40.0f } });
    EXPECT_EQ (surface.getLabelText(), "X=10 Y=20");
    // These are control changes on channel 1 in hex: controller 1 with 0x0a = 10, then controller
    // 2 with 0x14 = 20. The values come from 20 / 256 * 127 = 9.9 and 40 / 256 * 127 = 19.8.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0010a", "b00214" }));
    EXPECT_DOUBLE_EQ (x.getProcessor().getValue(), 10.0);
    EXPECT_DOUBLE_EQ (y.getProcessor().getValue(), 20.0);

    // Along one axis only the other value stays, and is not sent again.
    dragPoint (surface, { { 100.0f, 40.0f } });
    // The list was not cleared, so the first two events are still in it. The new one is X at 100 /
    // 256 * 127 = 49.6, so 50 or 0x32; y stayed at 40 and adds nothing.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0010a", "b00214", "b00132" }));

    // Outside the surface (or on its edge) the point stays.
    const auto before = surface.getPoint().getBounds();
    // Two positions lie outside and two exactly on the edge, at y = 0 and y = 256, so the edge
    // itself counts as outside for a drag. The ends of the range are still reached when a
    // destination's value places the point.
    dragPoint (surface, { { -5.0f, 40.0f }, { 300.0f, 40.0f }, { 100.0f, 0.0f }, { 100.0f, 256.0f } });
    EXPECT_EQ (surface.getPoint().getBounds(), before);
    EXPECT_EQ (sentEvents().size(), 3);

    // A press on the surface itself puts the point's corner there and drags it.
    surface.mouseDown (treskMouseEvent (surface, { 64.0f, 192.0f }));
    EXPECT_EQ (surface.getPoint().getPosition(), juce::Point<int> (64, 192));
    surface.mouseDrag (treskMouseEvent (surface, { 72.0f, 200.0f }));
    EXPECT_EQ (surface.getPoint().getPosition(), juce::Point<int> (72, 200));
    // The mouse holds the corner here, so the centre is 8 further on at (80, 208): 80 gives 39.7
    // and 208 gives 103.2.
    EXPECT_EQ (surface.getLabelText(), "X=40 Y=103");

    // A deleted destination sends nothing; the other goes on.
    panel->removeModulator (&x);
    EXPECT_EQ (surface.getDestinationX(), nullptr);
    backend->clearSentBlocks();
    dragPoint (surface, { { 40.0f, 40.0f } });
    // The point moves on both axes, but X has nobody left to receive its value; Y's 40 pixels give
    // 20 again, which is 0x14.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00214" }));
}

TEST_F (TreskXYSurfaceTest, WithoutDestinationsNothingChangesButTheLabel)
{
    connectLoopback();
    // A modulator that could be a destination but is not named as one; its 5 shows whether the
    // surface touches modulators it was not given.
    auto& other = destination ("Other", 1, 5.0);
    auto& surface = makeSurface();
    const double own = modulator->getProcessor().getValue();
    backend->clearSentBlocks();

    dragPoint (surface, { { 64.0f, 192.0f } });
    // The label is worked out from the point alone and needs no destination: 64 pixels give 31.75
    // and so 32, 192 give 95.25 and so 95.
    EXPECT_EQ (surface.getLabelText(), "X=32 Y=95");
    EXPECT_TRUE (sentEvents().isEmpty());
    EXPECT_DOUBLE_EQ (other.getProcessor().getValue(), 5.0);
    EXPECT_DOUBLE_EQ (modulator->getProcessor().getValue(), own) << "the surface's own modulator keeps its value";

    // The surface answers 1 for its own value.
    EXPECT_DOUBLE_EQ (surface.getComponentValue(), 1.0);
    EXPECT_EQ (surface.getComponentMidiValue(), 1);
    EXPECT_DOUBLE_EQ (surface.getComponentMaxValue(), 1.0);
}

TEST_F (TreskXYSurfaceTest, DestinationsFollowTheirProperties)
{
    connectLoopback();
    // The two values are the ends of the range, so taking the wrong destination would put the
    // point at the opposite edge.
    auto& a = destination ("A", 1, 0.0);
    destination ("B", 2, 127.0);
    auto& surface = makeSurface();
    EXPECT_EQ (surface.getDestinationX(), nullptr);

    // A new destination moves the point onto its value at once.
    surface.setProperty (TreskIds::uiXYSurfaceDestinationX, "B");
    EXPECT_EQ (surface.getPoint().getX(), 256 - 8);
    surface.setProperty (TreskIds::uiXYSurfaceDestinationY, "A");
    EXPECT_EQ (surface.getPoint().getY(), -8);
    EXPECT_EQ (surface.getDestinationY(), &a);

    // A name that no modulator has, and "-- None", leave the axis without one.
    for (auto* name : { "nobody", "-- None", "" })
    {
        // B is set first in each round so that there is a destination to lose; otherwise the null
        // left by the previous name would satisfy the check.
        surface.setProperty (TreskIds::uiXYSurfaceDestinationX, "B");
        surface.setProperty (TreskIds::uiXYSurfaceDestinationX, name);
        EXPECT_EQ (surface.getDestinationX(), nullptr) << name;
    }

    // A maximum of 0 places the point at the content's edge.
    surface.setProperty (TreskIds::uiXYSurfaceDestinationY, "B");
    EXPECT_EQ (surface.getPoint().getY(), 256 - 8);
    surface.setProperty (TreskIds::uiXYSurfaceMaxY, 0);
    // Emptied first so that naming B again is a change and places the point anew. With the maximum
    // at 0 there is no position to work out, and the point's centre goes to the content's start at
    // 0.
    surface.setProperty (TreskIds::uiXYSurfaceDestinationY, "");
    surface.setProperty (TreskIds::uiXYSurfaceDestinationY, "B");
    EXPECT_EQ (surface.getPoint().getY(), -8);
    EXPECT_TRUE (undoHistoryIsEmpty());
}

//==============================================================================
TEST_F (TreskXYSurfaceTest, TheMenuOffersFlipsAndTheOtherModulators)
{
    destination ("A", 1);
    panel->createNewModulator (TreskIds::uiGroup)->setProperty (TreskIds::name, "Static");
    // B does not exist yet. The surface keeps the name, and the tick expected beside B in the menu
    // shows that it counts once the modulator has been added.
    auto& surface = makeSurface ({ { TreskIds::uiXYSurfaceDestinationX, "B" },
                                   { TreskIds::uiXYSurfaceDestinationY, "A" } });
    modulator->setProperty (TreskIds::name, "Pad");
    destination ("B", 2);
    // Makes sure of the reason why "Static" is missing from the menu; without this, its absence
    // would prove nothing.
    ASSERT_TRUE (panel->getModulatorByName ("Static")->isStatic());

    dialogs().records.clear();
    // No answer is queued, so this opening just shows the menu and leaves the surface as it was.
    surface.mouseDown (treskMouseEvent (surface, { 30.0f, 30.0f }, 1, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].kind, "menu");

    const auto& menu = dialogs().lastMenu;
    EXPECT_EQ (describe (menu), juce::StringArray ({ "1:Flip min/max for X axis", "2:Flip min/max for Y axis",
                                                     "[Assign modulators]", "X Axis>", "Y Axis>" }));
    // The ids run on through the whole menu: 1 and 2 for the flips, 3 to 5 for X and 6 to 8 for Y.
    // One more modulator in the panel would move the Y ids and so the answers used below. The
    // surface's own "Pad" is not offered.
    EXPECT_EQ (describeSubMenu (menu, "X Axis"), juce::StringArray ({ "3:-- None", "4:A", "5:B*" }));
    EXPECT_EQ (describeSubMenu (menu, "Y Axis"), juce::StringArray ({ "6:-- None", "7:A*", "8:B" }));

    // Each answer, as the menu was when it opened.
    struct Case { int answer; const juce::Identifier* property; juce::var expected; };
    // The cases work on the same surface and build on each other: 1 turns the flip on and then off
    // again, and "-- None" clears a destination that was there before. The order also decides the
    // final state checked after the loop, X on B and Y without a destination.
    const Case cases[] = {
        { 1, &TreskIds::uiXYSuraceXFlip, true },
        { 1, &TreskIds::uiXYSuraceXFlip, false },
        { 2, &TreskIds::uiXYSuraceYFlip, true },
        { 4, &TreskIds::uiXYSurfaceDestinationX, "A" },
        { 3, &TreskIds::uiXYSurfaceDestinationX, "" },
        { 8, &TreskIds::uiXYSurfaceDestinationY, "B" },
        { 6, &TreskIds::uiXYSurfaceDestinationY, "" },
        { 5, &TreskIds::uiXYSurfaceDestinationX, "B" },
    };

    for (auto& c : cases)
    {
        // Queued before the press, because the menu opens and is answered inside mouseDown; the
        // property already has its new value when that returns.
        dialogs().answers.push_back (c.answer);
        surface.mouseDown (treskMouseEvent (surface, { 30.0f, 30.0f }, 1, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (surface.getProperty (*c.property), c.expected) << c.answer;
    }
    EXPECT_EQ (surface.getDestinationX(), panel->getModulatorByName ("B"));
    EXPECT_EQ (surface.getDestinationY(), nullptr);
    EXPECT_TRUE (undoHistoryIsEmpty());

    // Dismissed, nothing changes; a right press on the point opens it too.
    const auto before = surface.getObjectTree().createCopy();
    dialogs().records.clear();
    auto& point = surface.getPoint();
    // The event is made in the point's coordinates but handed to the surface, which has to cope
    // with presses that come from its child.
    surface.mouseDown (treskMouseEvent (point, { 4.0f, 4.0f }, 1, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (dialogs().records.size(), 1u);
    EXPECT_TRUE (surface.getObjectTree().isEquivalentTo (before));

    // Without the menu, a right press does nothing at all.
    surface.setProperty (TreskIds::uiXYSuraceShowRightClickMenu, false);
    dialogs().records.clear();
    const auto at = point.getPosition();
    surface.mouseDown (treskMouseEvent (surface, { 30.0f, 30.0f }, 1, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (dialogs().records.empty());
    // A left press would have put the point's corner at (30, 30); the right press must not fall
    // through to that.
    EXPECT_EQ (point.getPosition(), at);
}

TEST_F (TreskXYSurfaceTest, ASurfaceDeletedWhileItsMenuIsOpenIsLeftAlone)
{
    destination ("A", 1);
    auto& surface = makeSurface();
    // With A as the single modulator on offer, 4 is A on the X axis. The answer would therefore
    // change the surface, had it not been removed in the meantime.
    dialogs().answers.push_back (4);
    // Runs while the menu is open, so the surface is removed between its request for the menu and
    // the arrival of the answer.
    dialogs().onMenu = [this] (const TreskScriptedDialogs::Record&) { panel->removeModulator (modulator); };

    const int before = panel->getNumModulators();
    surface.mouseDown (treskMouseEvent (surface, { 30.0f, 30.0f }, 1, juce::ModifierKeys::rightButtonModifier));
    // The dialogs object is shared and the callback captures this test, so it must not stay
    // behind. The fixture's pointer is cleared next because its modulator has been removed.
    dialogs().onMenu = nullptr;
    modulator = nullptr;
    EXPECT_EQ (panel->getNumModulators(), before - 1);
    EXPECT_DOUBLE_EQ (panel->getModulatorByName ("A")->getProcessor().getValue(), 64.0);
}

TEST_F (TreskXYSurfaceTest, ASurfaceThatADestinationsScriptRemovesGoesOnceItsWorkIsDone)
{
    // The point cannot show 10.5 exactly: placing it hands a value to A, and
    // A's forward method asks for the surface's removal on the way.
    auto& a = destination ("A", 1, 10.5);
    auto& surface = makeSurface();
    auto* pad = modulator;
    const juce::Component::SafePointer<juce::Component> alive (&surface);

    auto& lua = *panel->getLuaManager();
    std::function<void()> removeSurface = [this, pad] { panel->removeModulator (pad); };
    registerTestStep (lua, "removeSurface", &removeSurface);
    lua.getMethodManager().addMethod ({}, "drop", "function drop(m, v) drops = (drops or 0) + 1 removeSurface() return v end",
                                      {}, juce::Uuid(), false);
    // Attached after A's first value and the surface are in place, so drops counts calls from the
    // menu choice onwards. The method returns v unchanged, so the value itself passes through.
    a.setProperty (TreskIds::luaModulatorGetValueForMIDI, "drop");

    // Picked from the menu: the X axis's first modulator, A.
    dialogs().answers.push_back (4);
    surface.mouseDown (treskMouseEvent (surface, { 30.0f, 30.0f }, 1, juce::ModifierKeys::rightButtonModifier));

    EXPECT_EQ (evalLua (lua, "drops"), "1");
    // The removal was asked for deep inside mouseDown, whose later steps still use the surface. It
    // must therefore outlast that call and go once messages are pumped.
    EXPECT_NE (alive, nullptr) << "deleted while its work was on the stack";
    EXPECT_TRUE (pumpUntil ([&] { return alive == nullptr; }, 5000));
    EXPECT_EQ (panel->getModulatorByName ("A"), &a);
    // The fixture's modulator was the removed one, so its pointer must not be used again. The Lua
    // step was registered with the address of removeSurface, which therefore had to stay valid
    // throughout the script's run.
    modulator = nullptr;
    removeSurface = nullptr;
}
