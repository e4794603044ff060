#pragma once

#include "TreskPanelEditorFixture.h"

#include "panel/TreskPanelUndoManager.h"

/** A test widget whose restoring flag a test can set. */
class FlagWidget : public TreskTestWidget
{
public:
    using TreskTestWidget::TreskTestWidget;
    void setRestoring (bool r) { restoreStateInProgress = r; }
};

/** A restored canvas in edit mode and the mouse on it: presses, drags of
    widgets and lassos, each event at a time of its own. */
class TreskCanvasEditingTest : public TreskPanelEditorTest
{
protected:
    void SetUp() override
    {
        TreskPanelEditorTest::SetUp();
        TreskComponentFactory::registerType (TreskIds::uiImage, [] (TreskModulator& m)
        {
            return std::make_unique<FlagWidget> (m, TreskIds::uiImage, false);
        });
    }

    void TearDown() override
    {
        TreskComponentFactory::unregisterType (TreskIds::uiImage);
        TreskPanelEditorTest::TearDown();
    }

    /** A restored canvas of 400 × 300, snapping to 8 when asked. */
    TreskPanelCanvas& editCanvas (bool editMode = true, bool snap = false,
                                  std::initializer_list<juce::ValueTree> children = {})
    {
        auto& e = editor();
        juce::NamedValueSet props;
        props.set (TreskIds::uiPanelEditMode, editMode);
        props.set (TreskIds::uiPanelCanvasRectangle, "0 0 400 300");
        props.set (TreskIds::uiPanelSnapActive, snap);
        props.set (TreskIds::uiPanelSnapSize, 8);
        e.restoreState (savedPanel (props, children));
        panel->setEditMode (editMode);
        return canvasOf (e);
    }

    TreskComponent& widgetAt (TreskPanelCanvas& canvas, int x, int y, juce::Component* layer = nullptr)
    {
        auto* w = canvas.addNewComponent (TreskIds::uiSlider, { x, y }, layer);
        EXPECT_NE (w, nullptr);
        return *w;
    }

    /** A mouse event that began at `downAt` on `c`, at a time of its own. */
    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                            juce::ModifierKeys mods, juce::int64 time)
    {
        const juce::Time t (time);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, t, downAt, t, 1, at != downAt);
    }

    static juce::ModifierKeys leftWith (int extra = 0)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
    }

    /** A press on the widget that reaches the canvas from the widget and from
        its layer, a drag by the offset and the release. */
    void dragWidget (TreskPanelCanvas& canvas, TreskComponent& widget, juce::Point<float> offset, int mods = 0)
    {
        const juce::Point<float> press (5.0f, 5.0f);
        const auto time = ++clock;
        auto& layer = *widget.getParentComponent();
        const auto inLayer = press + widget.getPosition().toFloat();

        canvas.mouseDown (event (widget, press, press, leftWith (mods), time));
        canvas.mouseDown (event (layer, inLayer, inLayer, leftWith (mods), time));

        for (int step = 1; step <= 3; ++step)
        {
            const auto to = press + offset * ((float) step / 3.0f);
            canvas.mouseDrag (event (widget, to, press, leftWith (mods), ++clock));
            canvas.mouseDrag (event (layer, to + widget.getPosition().toFloat(), inLayer, leftWith (mods), clock));
        }

        canvas.mouseUp (event (widget, press + offset, press, juce::ModifierKeys (mods), ++clock));
        canvas.mouseUp (event (layer, inLayer + offset, inLayer, juce::ModifierKeys (mods), clock));
    }

    /** A lasso on the layer from one point to another. */
    void lasso (TreskPanelCanvas& canvas, juce::Component& layer, juce::Point<float> from, juce::Point<float> to)
    {
        canvas.mouseDown (event (layer, from, from, leftWith(), ++clock));
        canvas.mouseDrag (event (layer, to, from, leftWith(), ++clock));
        canvas.mouseUp (event (layer, to, from, {}, ++clock));
    }

    /** As if the panel had just been saved. */
    void markSaved()
    {
        panel->getObjectTree().setProperty (TreskIds::panelIsDirty, false, nullptr);
        panel->setSavedChangeCount (panel->getChangeCounter());
        ASSERT_FALSE (panel->hasChangesToSave());
    }

    juce::Array<TreskComponent*> selected (TreskPanelCanvas& canvas)
    {
        return canvas.getEditor().getSelection().getItemArray();
    }

    juce::int64 clock = 1000;
};

