// What scripts paint, seen in snapshots: the canvas background method, a
// custom component's paint method and a script look-and-feel draw with the
// context that the framework lends them, and a failing paint method is
// disabled with the reduced report.

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"

#include "lua/TreskLuaMethodManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/LookAndFeelBase.h"
#include "widgets/TreskCustomComponent.h"

namespace
{
    // Gives the colour as one number with alpha in the top byte, so 0 stands for a pixel that
    // nothing has painted.
    juce::uint32 argbAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    class TreskScriptPaintTest : public TreskWidgetBindingsTest
    {
    protected:
        TreskLuaMethod* method (const char* name) { return lua->getMethodManager().getMethod (name); }

        TreskPanelCanvas& sizedCanvas()
        {
            // The fixed size keeps the sampled points inside the canvas; (60, 40) is its middle.
            auto& canvas = *panel->getCanvas();
            canvas.setSize (120, 80);
            return canvas;
        }
    };
}

TEST_F (TreskScriptPaintTest, TheCanvasBackgroundAndACustomComponentPaintWhatTheirMethodsDraw)
{
    // Green everywhere, then a red 4 x 4 square at the origin. A green and a red sample together
    // show that the method ran to its end and that its origin is the component's top left corner.
    ASSERT_TRUE (addScript ("paintGreen", "function paintGreen (c, g) g:fillAll(Colour(0xff00ff00)) "
                                          "g:setColour(Colour(0xffff0000)) g:fillRect(Rectangle(0, 0, 4, 4)) end"));

    auto& canvas = sizedCanvas();
    canvas.getEditor().setProperty (TreskIds::luaPanelPaintBackground, "paintGreen");

    // Painted twice because the context is lent anew for each call: the first paint must leave the
    // method valid and able to draw again.
    for (int round = 0; round < 2; ++round)
    {
        const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);
        EXPECT_EQ (argbAt (image, 60, 40), 0xff00ff00u) << round;
        EXPECT_EQ (argbAt (image, 1, 1), 0xffff0000u) << round;
        EXPECT_TRUE (method ("paintGreen")->isValid()) << round;
    }

    // The rectangle places a 30 x 20 component at (10, 10), but the samples below use its own
    // coordinates. Red at (2, 2) therefore shows that the origin has moved with the component. The
    // label is off so that it cannot get into the picture.
    auto& custom = placeOnCanvas (makeWidget (TreskIds::uiCustomComponent,
                                              { { TreskIds::uiCustomPaintCallback, "paintGreen" },
                                                { TreskIds::componentRectangle, "10 10 30 20" },
                                                { TreskIds::componentLabelVisible, false } }));
    const auto own = custom.createComponentSnapshot (custom.getLocalBounds(), false);
    EXPECT_EQ (argbAt (own, 20, 15), 0xff00ff00u);
    EXPECT_EQ (argbAt (own, 2, 2), 0xffff0000u);
    EXPECT_TRUE (method ("paintGreen")->isValid());

    // A context the script kept after its call is gone with the call.
    ASSERT_TRUE (addScript ("keep", "function keep (c, g) kept = g end"));
    custom.setProperty (TreskIds::uiCustomPaintCallback, "keep");
    custom.createComponentSnapshot (custom.getLocalBounds(), false);
    // Using the stale context has to end in a Lua error, whose text comes back from `eval`, and
    // not in a draw through a pointer to a context that no longer exists.
    EXPECT_NE (eval ("kept:fillAll(Colour(0xff000000))").find ("the object was deleted"), std::string::npos);
}

TEST_F (TreskScriptPaintTest, AFailingBackgroundMethodIsReducedToALogAndAnOutputLine)
{
    // The fill succeeds before `setOrigin` fails on a `Point`; it takes two numbers. The method
    // thus breaks off halfway, with something already drawn.
    ASSERT_TRUE (addScript ("paintBadly", "function paintBadly (c, g) g:fillAll(Colour(0xff0000ff)) g:setOrigin(Point(1, 1)) end"));
    TreskLog log;
    TreskLogCapture capture (log);
    // The records are shared through `get()`, so they are emptied for the check below to see only
    // dialogs from this paint.
    TreskScriptedDialogs::get().records.clear();

    auto& canvas = sizedCanvas();
    canvas.getEditor().setProperty (TreskIds::luaPanelPaintBackground, "paintBadly");
    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds(), false);

    // A single failure is enough to disable the method, and no dialog may open for it.
    EXPECT_FALSE (method ("paintBadly")->isValid());
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
    // The log line need not be there when the snapshot returns, so messages are pumped until it
    // has arrived.
    EXPECT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::LuaError, "Callback error: [paintBadly]") == 1; }));
    // What it drew before it failed stays.
    EXPECT_EQ (argbAt (image, 60, 40), 0xff0000ffu);
}

TEST_F (TreskScriptPaintTest, WhatAScriptDoesToALentContextStaysInsideItsComponent)
{
    // Each road paints its component as a parent lends it a context: clipped
    // to the component at (margin, margin) of a larger image, with saved
    // states of the parent's below. Each script then draws green over
    // everything.
    struct Body { const char* what; const char* code; };
    // Forty is far more than the states saved below the script, so unchecked restores would eat
    // into the parent's. The `pcall` keeps an error from ending the method before it fills. The
    // last body leaves states and a layer open, with the origin moved as well.
    const Body bodies[] =
    {
        { "restores beyond its saves", "for i = 1, 40 do g:restoreState() end" },
        { "layer ends beyond its begins", "for i = 1, 40 do pcall(g.endTransparencyLayer, g) end" },
        { "a save and a layer left open", "g:saveState() g:beginTransparencyLayer(1) g:saveState() g:setOrigin(-3, -3)" },
    };

    auto& canvas = sizedCanvas();
    auto& custom = placeOnCanvas (makeWidget (TreskIds::uiCustomComponent, { { TreskIds::componentRectangle, "10 10 30 20" },
                                                                             { TreskIds::componentLabelVisible, false } }));
    juce::TextButton button ("b");
    button.setSize (40, 20);

    struct Road { const char* what; juce::Component* component; std::function<void (const juce::String&)> use; };
    const Road roads[] =
    {
        { "paint method", &custom, [&] (const juce::String& m) { custom.setProperty (TreskIds::uiCustomPaintCallback, m); } },
        { "paint-over method", &custom, [&] (const juce::String& m)
          {
              // Both custom component roads use the same component, so the paint method set by the
              // road before is switched off to leave the green to the paint-over method alone.
              custom.setProperty (TreskIds::uiCustomPaintCallback, "none");
              custom.setProperty (TreskIds::uiCustomPaintOverChildrenCallback, m);
          } },
        { "canvas background", &canvas, [&] (const juce::String& m)
          {
              canvas.getEditor().setProperty (TreskIds::luaPanelPaintBackground, m);
          } },
        { "look-and-feel method", &button, [&] (const juce::String& m)
          {
              // The look's function gets the context first and the button second, while the test
              // methods expect them the other way round, hence the swapped call. A failed
              // assertion here leaves only the lambda, not the test.
              ASSERT_TRUE (run ("look = LookAndFeel() look:setMethod('drawButtonBackground', function (g, b, c, over, down) "
                                + m.toStdString() + " (b, g) end)")) << lua->getLastError();
              button.setLookAndFeel (global<LookAndFeelBase> ("look"));
          } },
    };

    // The border in which spilled paint would show. For the 30 x 20 component the image is 70 x
    // 60, with the component at 20 to 49 across and 20 to 39 down.
    constexpr int margin = 20;
    int n = 0;

    for (auto& body : bodies)
    {
        for (auto& road : roads)
        {
            SCOPED_TRACE (juce::String (road.what) + ", " + body.what);
            // Three bodies on four roads give `over1` to `over12`, so no pass can run a method
            // left over from another one.
            const auto name = "over" + juce::String (++n);
            // The rectangle is far larger than any image here, even with a shifted origin, so only
            // the clip region can hold it back.
            ASSERT_TRUE (addScript (name, "function " + name + " (c, g) " + body.code
                                          + " g:setColour(Colour(0xff00ff00)) g:fillRect(-5000, -5000, 10000, 10000) end"));
            road.use (name);

            auto& component = *road.component;
            juce::Image image (juce::Image::ARGB, component.getWidth() + 2 * margin, component.getHeight() + 2 * margin, true);
            juce::Graphics g (image);
            // Stands for the parent's own saved state, which a script's surplus restores must not
            // reach.
            g.saveState();
            g.reduceClipRegion (margin, margin, component.getWidth(), component.getHeight());
            g.setOrigin (margin, margin);
            component.paintEntireComponent (g, false);
            // Clip bounds are measured from the current origin, so they equal the local bounds
            // only if both the clip and the origin are back where the parent left them.
            EXPECT_EQ (g.getClipBounds(), component.getLocalBounds());
            g.restoreState();

            // One sample inside the component and two in opposite corners of the border. With the
            // 70 x 60 image these are (22, 22), (2, 2) and (68, 58).
            EXPECT_EQ (argbAt (image, margin + 2, margin + 2), 0xff00ff00u);
            EXPECT_EQ (argbAt (image, 2, 2), 0u);
            EXPECT_EQ (argbAt (image, image.getWidth() - 2, image.getHeight() - 2), 0u);
            // Unbalanced calls are put right without counting as a failure, so the method stays
            // enabled.
            EXPECT_TRUE (method (name.toRawUTF8())->isValid());
        }

        // The components are reused for the next body. A paint-over method left in place would
        // cover what the next paint method draws, and the button has to let go of its look before
        // the global `look` is assigned again and Lua may collect the old one.
        canvas.getEditor().setProperty (TreskIds::luaPanelPaintBackground, "-- None");
        custom.setProperty (TreskIds::uiCustomPaintOverChildrenCallback, "none");
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (TreskScriptPaintTest, ALookAndFeelFunctionPaintsAButton)
{
    ASSERT_TRUE (run ("blue = LookAndFeel() "
                      "blue:setMethod('drawButtonBackground', function (g, b, c, over, down) g:fillAll(Colour(0xff0000ff)) end)"))
        << lua->getLastError();

    auto* look = global<LookAndFeelBase> ("blue");
    ASSERT_NE (look, nullptr);

    juce::TextButton button ("b");
    button.setSize (40, 20);
    button.setLookAndFeel (look);
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    // Detached as soon as the picture is taken, since Lua owns the look and the button only refers
    // to it.
    button.setLookAndFeel (nullptr);

    EXPECT_EQ (argbAt (image, 20, 10), 0xff0000ffu);
    // The corner is sampled too, because the fill has to reach the whole button.
    EXPECT_EQ (argbAt (image, 1, 1), 0xff0000ffu);
}

TEST_F (TreskScriptPaintTest, ADragStartedByAScriptCarriesItsImage)
{
    ASSERT_TRUE (addScript ("startDrag", "function startDrag (c, e) "
                                         "return DragAndDropSourceDetails('picture', Image(Image.ARGB, 4, 3, true), 1, 2) end"));

    auto& custom = placeOnCanvas (makeWidget (TreskIds::uiCustomComponent, { { TreskIds::componentRectangle, "0 0 30 20" } }));
    // Asks the method for its drag details directly, with a made-up mouse event, so no real drag
    // has to start. The cast is needed because `custom` is not held as a `TreskCustomComponent`.
    const auto details = lua->getMethodManager().callForDragStart (method ("startDrag"), dynamic_cast<TreskCustomComponent*> (&custom),
                                                                   treskMouseEvent (custom, { 5.0f, 5.0f }));

    EXPECT_EQ (details.getDescription(), "picture");
    EXPECT_EQ (details.getDragImage().getBounds(), juce::Rectangle<int> (4, 3));
    EXPECT_EQ (details.getImageOffset(), juce::Point<int> (1, 2));
    // The script names no source component, and the call does not fill one in.
    EXPECT_EQ (details.getSourceComponent(), nullptr);
}
