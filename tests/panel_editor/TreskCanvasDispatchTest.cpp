// The canvas on a display, reached through the framework's own dispatch of
// the wheel and the keys: the event goes to the component under the mouse or
// with the keyboard focus, then to its listeners and up its parents.
#include "../widgets/TreskContainersFixture.h"
#include "TreskXErrors.h"

#include "panel_editor/TreskPanelViewport.h"
#include "panel_editor/TreskViewportImpl.h"
#include "widgets/TreskSlider.h"

class TreskCanvasDispatchTest : public TreskContainersTest
{
protected:
    void SetUp() override
    {
        TreskContainersTest::SetUp();
        TRESK_NEEDS_WINDOWS();
        TreskComponentFactory::unregisterType (TreskIds::uiSlider);   // the real slider
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (shown != nullptr)
            shown->removeFromDesktop();
        TreskContainersTest::TearDown();
    }

    /** A canvas of 2000 × 1500 in edit mode, its editor in a window of its own. */
    TreskPanelCanvas& canvasOnScreen()
    {
        auto& canvas = editCanvas();
        auto& e = canvas.getEditor();
        e.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 2000 1500");
        e.addToDesktop (0);
        e.setVisible (true);
        shown = &e;
        return canvas;
    }

    juce::ComponentPeer& peer()
    {
        auto* p = shown->getPeer();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    /** One wheel step at a point of the component, as the system delivers it. */
    void wheelOver (juce::Component& c, juce::Point<int> at, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::ModifierKeys::currentModifiers = mods;
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        const auto inPeer = peer().getComponent().getLocalPoint (&c, at).toFloat();
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, time += 100, w);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Viewport& view() { return shown->getViewport().getViewport(); }
    double zoom() { return shown->getViewport().getZoom(); }

    TreskPanelEditor* shown = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

//==============================================================================
TEST_F (TreskCanvasDispatchTest, OneWheelStepActsOnce)
{
    // The canvas and every widget listen to the parts below them, and the
    // framework passes the event up from the part under the mouse by itself:
    // one step scrolls 224 pixels, zooms by one factor or moves the slider
    // under the mouse by one interval, never more and never two of them. In
    // edit mode the slider is only edited: the wheel over it moves the view.
    auto& canvas = canvasOnScreen();
    auto* layer = canvas.getLayerFromArray (0);
    auto& plain = *canvas.addNewComponent (TreskIds::uiLabel, { 100, 600 }, layer);
    auto* slider = dynamic_cast<TreskSlider*> (canvas.addNewComponent (TreskIds::uiSlider, { 300, 600 }, layer));
    ASSERT_NE (slider, nullptr);
    slider->setSize (120, 40);

    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), alt (juce::ModifierKeys::altModifier);

    struct Case
    {
        const char* name;
        bool played;
        juce::Component* over;
        juce::Point<int> at;
        float delta;
        juce::ModifierKeys mods;
        int scrolled;
        double zoomed;
        double sliderSteps;
    };

    const Case cases[] = {
        { "the empty canvas", false, layer, { 50, 700 }, -1.0f, {}, 224, 1.0, 0 },
        { "the empty canvas, played", true, layer, { 50, 700 }, -1.0f, {}, 224, 1.0, 0 },
        { "a widget", false, &plain, { 5, 5 }, -1.0f, {}, 224, 1.0, 0 },
        { "a slider", false, slider, { 60, 20 }, -1.0f, {}, 224, 1.0, 0 },
        { "a slider, played", true, slider, { 60, 20 }, 1.0f, {}, 0, 1.0, 1 },
        { "Control, the empty canvas", false, layer, { 50, 700 }, 1.0f, ctrl, 0, 1.1, 0 },
        { "Control, a widget", false, &plain, { 5, 5 }, 1.0f, ctrl, 0, 1.1, 0 },
        { "Alt, a widget", false, &plain, { 5, 5 }, -1.0f, alt, 0, 0.9, 0 },
        { "Control, a slider", false, slider, { 60, 20 }, 1.0f, ctrl, 0, 1.1, 0 },
        { "Control, a slider, played", true, slider, { 60, 20 }, 1.0f, ctrl, 0, 1.0, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas.getEditor().setProperty (TreskIds::uiPanelEditMode, ! c.played);
        panel->setEditMode (! c.played);
        shown->getViewport().setZoom (1.0, 0, 0);
        view().setViewPosition (0, 400);
        const double value = slider->getComponentValue();

        wheelOver (*c.over, c.at, c.delta, c.mods);

        EXPECT_NEAR (zoom(), c.zoomed, 1e-9);
        if (c.zoomed == 1.0)
            EXPECT_EQ (view().getViewPosition().y - 400, c.scrolled);
        EXPECT_NEAR (slider->getComponentValue() - value, c.sliderSteps, 1e-9);
    }
}

TEST_F (TreskCanvasDispatchTest, OneArrowKeyMovesTheSelectionOnePixelWhateverHoldsTheFocus)
{
    // The canvas listens to every widget and layer the key passes on its way
    // up from the focused component, and arrows go on as not used.
    auto& canvas = canvasOnScreen();
    auto* layer = canvas.getLayerFromArray (0);
    auto& moved = *canvas.addNewComponent (TreskIds::uiLabel, { 100, 100 }, layer);
    auto& focusable = *canvas.addNewComponent (TreskIds::uiLabel, { 200, 100 }, layer);
    auto& group = groupAt (canvas, 300, 100, "G", layer);
    group.setSize (200, 100);
    auto& member = *canvas.addNewComponent (TreskIds::uiLabel, { 10, 30 }, layer);
    group.setOwned (&member, 0, true);
    ASSERT_TRUE (group.getOwnedChildren().contains (&member));

    struct Case { const char* name; juce::Component* focused; };
    const Case cases[] = {
        { "a widget", &focusable },
        { "a widget inside a group", &member },
        { "the layer", layer },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& selection = canvas.getEditor().getSelection();
        selection.selectOnly (&moved);
        c.focused->setWantsKeyboardFocus (true);
        c.focused->grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&] { return c.focused->hasKeyboardFocus (false); }, 3000));

        const auto before = moved.getPosition();
        EXPECT_FALSE (peer().handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_FALSE (peer().handleKeyPress (juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_EQ (moved.getPosition(), before + juce::Point<int> (1, 1));
    }
}
