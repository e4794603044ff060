#pragma once

#include "../panel/TreskPanelMidiFixture.h"

#include "TreskFilmStrip.h"

#include "foundation/TreskFontManager.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelProperties.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskImageSliderLF.h"
#include "widgets/TreskSlider.h"

#include <thread>

/** A panel over the loopback ports, out of edit mode, whose widgets are the
    real ones made from saved trees (createComponentFromTree, as a load makes
    them); each widget's modulator sends a CC on channel 1. */
class TreskWidgetTest : public TreskPanelMidiTest
{
protected:
    void SetUp() override
    {
        TreskPanelMidiTest::SetUp();
        TreskComponentFactory::unregisterType (TreskIds::uiSlider);
        editor = &editorOf (*panel);
        editor->setProperty (TreskIds::uiPanelEditMode, false);
    }

    void connectLoopback()
    {
        panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
        backend->clearSentBlocks();
    }

    /** The saved tree of a widget of this type with these properties. */
    static juce::ValueTree savedWidget (const juce::Identifier& type,
                                        std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        juce::ValueTree tree (TreskIds::component);
        tree.setProperty (TreskIds::uiType, type.toString(), nullptr);
        for (auto& p : saved)
            tree.setProperty (p.first, p.second, nullptr);
        return tree;
    }

    /** A modulator sending CC `controller` with the real widget of this type
        made from its saved tree. */
    TreskComponent& makeWidget (const juce::Identifier& type,
                                std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                                int controller = 7)
    {
        return makeWidgetFromTree (savedWidget (type, saved), controller);
    }

    TreskComponent& makeWidgetFromTree (const juce::ValueTree& tree, int controller = 7)
    {
        const juce::Identifier type (tree.getProperty (TreskIds::uiType).toString());
        TreskComponentFactory::unregisterType (type);   // the fixture's test widget, if any

        auto* m = panel->createNewModulator (type);
        makeController (*m, controller);
        m->replaceComponent (tree);
        modulator = m;
        EXPECT_NE (m->getComponent(), nullptr);
        return *m->getComponent();
    }

    /** Puts the widget on the canvas's current layer (made when there is
        none), as a load places the widgets it makes. */
    TreskComponent& placeOnCanvas (TreskComponent& widget)
    {
        auto& canvas = *panel->getCanvas();
        if (canvas.getNumLayers() == 0)
            canvas.addLayer();

        canvas.assignToLayer (&widget, nullptr, false);
        EXPECT_NE (widget.getParentComponent(), nullptr);
        return widget;
    }

    /** makeWidget, as the widget's own class. */
    template <class Widget>
    Widget& makeWidgetAs (const juce::Identifier& type,
                          std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                          int controller = 7)
    {
        auto* widget = dynamic_cast<Widget*> (&makeWidget (type, saved, controller));
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    /** A slider made from the saved tree (a uiSlider tree with these properties). */
    TreskSlider& makeSlider (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskSlider> (TreskIds::uiSlider, saved);
    }

    /** Leaves edit mode as the editor does: the matching tables are rebuilt
        for the modulators made so far. */
    void leaveEditMode()
    {
        editor->setProperty (TreskIds::uiPanelEditMode, false);
        panel->setEditMode (true);
        panel->setEditMode (false);
    }

    /** Sends a message to the panel's input "Loop A" from another thread, as
        a device does, and waits until the panel has dealt with it. */
    void injectFromAnotherThread (const juce::MidiMessage& message, std::function<bool()> done)
    {
        std::thread sender ([this, message] { backend->injectMessage ("in-a", message); });
        sender.join();
        EXPECT_TRUE (pumpUntil (std::move (done), 3000));
    }

    TreskPanelUndoManager& undo() { return *panel->getUndoManager(); }

    bool undoHistoryIsEmpty() { return ! undo().canUndo() && undo().getNumActionsInCurrentTransaction() == 0; }

    /** Every event sent on the loopback output, as hex. */
    juce::StringArray sentEvents()
    {
        juce::StringArray events;
        for (auto& block : backend->getSentBlocks())
            for (auto& e : block.events)
                events.add (juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0));
        return events;
    }

    TreskPanelEditor* editor = nullptr;
    TreskModulator* modulator = nullptr;

    /** Delivers every message posted so far, such as an asynchronous click. */
    static void deliverPostedMessages()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        EXPECT_TRUE (pumpUntil ([delivered] { return *delivered; }, 3000));
    }

    /** A click of the framework button, as the user makes one, delivered. */
    static void clickAndDeliver (juce::Button& button)
    {
        button.triggerClick();
        deliverPostedMessages();
    }

    /** A film strip of frames w × h stacked top to bottom, frame i filled
        with colours[i]. */
    static juce::Image frameStrip (int w, int h, std::initializer_list<juce::Colour> colours)
    {
        juce::Image image (juce::Image::ARGB, w, h * (int) colours.size(), true);
        juce::Graphics g (image);
        int i = 0;
        for (auto c : colours)
        {
            g.setColour (c);
            g.fillRect (0, h * i++, w, h);
        }
        return image;
    }

    static juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Writes the picture as the source file of a new panel resource of that
        name (in HOME) and adds the resource; returns the source file. */
    juce::File addImageResource (const juce::String& name, const juce::Image& image)
    {
        auto source = home.getChildFile ("src/" + name + ".png");
        source.getParentDirectory().createDirectory();
        const auto bytes = pngOf (image);
        EXPECT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_TRUE (panel->getResourceManager().addResource (source, name).wasOk());

        // Added a while ago: a reload within the same second as the add would
        // find the picture cached under the same key.
        if (auto* resource = panel->getResourceManager().getResource (name))
        {
            resource->getFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
            resource->load();
        }
        return source;
    }

    /** makeWidgetAs, with the message the panel gave the modulator of that
        type left as it is (a static modulator's sends nothing). */
    template <class Widget>
    Widget& makeWidgetWithoutMessageAs (const juce::Identifier& type,
                                        std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        TreskComponentFactory::unregisterType (type);
        auto* m = panel->createNewModulator (type);
        m->replaceComponent (savedWidget (type, saved));
        modulator = m;
        auto* widget = dynamic_cast<Widget*> (m->getComponent());
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    /** The widget painted with its children, as the screen shows it. */
    static juce::Image snapshotOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    /** Whether two colours differ by at most `tolerance` in each channel. */
    static bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
        return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
    }

    /** Runs everything posted to the message thread so far, and what that
        posts in turn (a value change's update, a box's notification). */
    static void drainMessages (int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i)
            deliverPostedMessages();
    }

    /** A press of the left button at (2, 2) of the component, just now. */
    static juce::MouseEvent mouseEventOn (juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, { 2.0f, 2.0f }, now, 1, false };
    }

    /** A new picture in a resource's source file (the resource is not told). */
    static void replaceSourcePicture (const juce::File& source, const juce::Image& image)
    {
        const auto bytes = pngOf (image);
        EXPECT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** The film-strip frame the widget shows at the centre of its slider's
        drawing area, painted as the canvas paints it; -1 for none. */
    static int frameShownBy (TreskComponent& widget, juce::Slider& slider, juce::uint8 blue = 0)
    {
        const auto layout = slider.getLookAndFeel().getSliderLayout (slider);
        const auto centre = widget.getLocalPoint (&slider, layout.sliderBounds.getCentre());
        const auto shot = widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f);
        return TreskFilmStrip::frameOf (shot.getPixelAt (centre.x, centre.y), blue);
    }

    /** The framework slider inside a slider widget of any type. */
    static juce::Slider& ownedSliderOf (TreskComponent& widget)
    {
        for (auto* child : widget.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                return *slider;

        ADD_FAILURE() << "no slider in " << widget.getProperty (TreskIds::uiType).toString();
        static juce::Slider none;
        return none;
    }

    /** The value box a framework slider shows, or none. */
    static juce::Label* valueBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    /** The film strip a slider draws with, or none. */
    static TreskFilmStripPainter* filmStripOf (juce::Slider& slider)
    {
        return dynamic_cast<TreskFilmStripPainter*> (&slider.getLookAndFeel());
    }

    /** As if the panel had just been saved. */
    void markSaved()
    {
        panel->getObjectTree().setProperty (TreskIds::panelIsDirty, false, nullptr);
        panel->setSavedChangeCount (panel->getChangeCounter());
        ASSERT_FALSE (panel->hasChangesToSave());
    }
};

/** The slider tests' name for the widget fixture. */
using TreskSliderTest = TreskWidgetTest;

/** Counts the children of type Child that a component gains while it
    lives: each child not marked yet counts once and is marked. */
template <class Child>
struct TreskNewChildCounter : public juce::ComponentListener
{
    explicit TreskNewChildCounter (juce::Component& c) : parent (c)
    {
        parent.addComponentListener (this);
        for (auto* child : parent.getChildren())
            child->getProperties().set (mark(), true);
    }

    ~TreskNewChildCounter() override { parent.removeComponentListener (this); }

    void componentChildrenChanged (juce::Component& component) override
    {
        for (auto* child : component.getChildren())
            if (dynamic_cast<Child*> (child) != nullptr && ! child->getProperties().contains (mark()))
            {
                child->getProperties().set (mark(), true);
                ++made;
            }
    }

    static const juce::Identifier& mark()
    {
        static const juce::Identifier id ("treskCountedChild");
        return id;
    }

    juce::Component& parent;
    int made = 0;
};
