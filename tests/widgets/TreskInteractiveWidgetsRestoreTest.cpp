// The keyboard, the XY surface and the custom component built once: loaded
// from a saved panel with every property set, each applies its own work a
// single time, at the end of its restore, and leaves nothing to undo or save.
#include "TreskWidgetFixture.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskMidiKeyboard.h"
#include "widgets/TreskXYSurface.h"

namespace
{
    /** What a widget did: the work it performed, each with whether its
        restore had begun. */
    struct WorkLog
    {
        // Holds one entry for each performWork call, in the order of the calls. The first member
        // is a bit mask, so one entry can stand for several kinds of work.
        std::vector<std::pair<juce::uint32, bool>> performed;
        bool restoreBegun = false;

        // Counts calls, not bits: with entries of 1, 3 and 2, the bit 1 gives 2, because the call
        // with 3 carries it along with another kind of work.
        int timesDone (juce::uint32 bit) const
        {
            int n = 0;
            for (auto& p : performed)
                n += (p.first & bit) != 0 ? 1 : 0;
            return n;
        }

        // An empty log gives false, so a widget that did no work passes this check; the counts in
        // the test catch that case.
        bool anyBeforeRestore() const
        {
            for (auto& p : performed)
                if (! p.second)
                    return true;
            return false;
        }
    };

    // Puts a log in front of two virtual methods and then runs the widget's own version unchanged.
    // A virtual call made by the Widget constructor itself does not arrive here, since this
    // derived part does not exist yet at that time.
    template <class Widget>
    struct Recording : Widget
    {
        explicit Recording (TreskModulator& m) : Widget (m) {}

        void restoreState (const juce::ValueTree& saved) override
        {
            // Set before the base restore runs, because work is performed inside it; set
            // afterwards, that work would be logged as done too early.
            log.restoreBegun = true;
            Widget::restoreState (saved);
        }

        void performWork (juce::uint32 work) override
        {
            // Logged before the work is done, so a nested call made by that work comes after its
            // cause in the log.
            log.performed.push_back ({ work, log.restoreBegun });
            Widget::performWork (work);
        }

        WorkLog log;
    };
}

class TreskInteractiveWidgetsRestoreTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        // The reference casts in the test rely on these registrations: if the factory built a
        // plain widget, dynamic_cast would throw std::bad_cast.
        registerRecording<TreskMidiKeyboard> (TreskIds::uiMidiKeyboard);
        registerRecording<TreskXYSurface> (TreskIds::uiXYSurface);
        registerRecording<TreskCustomComponent> (TreskIds::uiCustomComponent);
    }

    void TearDown() override
    {
        // The registrations go through static functions and are not tied to the fixture object, so
        // each type entered in SetUp is taken out again before the base fixture closes down.
        for (auto* type : { &TreskIds::uiMidiKeyboard, &TreskIds::uiXYSurface, &TreskIds::uiCustomComponent })
            TreskComponentFactory::unregisterType (*type);
        TreskWidgetTest::TearDown();
    }

    template <class Widget>
    static void registerRecording (const juce::Identifier& type)
    {
        // The lambda captures nothing, as the widget type is fixed by the template argument.
        TreskComponentFactory::registerType (type, [] (TreskModulator& m)
        {
            return std::make_unique<Recording<Widget>> (m);
        });
    }

    /** Every property a new widget of the type writes, with the changes. */
    juce::ValueTree everyProperty (const juce::Identifier& type,
                                   std::initializer_list<std::pair<juce::Identifier, juce::var>> changes)
    {
        // A throwaway modulator supplies the property set. Its tree is copied before the modulator
        // goes, because a ValueTree shares its data: without the copy, the changes below would be
        // written into the live widget.
        auto* m = panel->createNewModulator (type);
        m->replaceComponentType (type);
        auto tree = m->getComponent()->getObjectTree().createCopy();
        panel->removeModulator (m);

        tree.setProperty (TreskIds::uiType, type.toString(), nullptr);
        for (auto& c : changes)
            tree.setProperty (c.first, c.second, nullptr);
        return tree;
    }
};

TEST_F (TreskInteractiveWidgetsRestoreTest, ALoadedPanelBuildsEachWidgetOnce)
{
    auto& loaded = makePanel ("Played");
    auto& methods = loaded.getLuaManager()->getMethodManager();
    int layouts = 0;
    // The custom component's layout work is counted through its script method and not through the
    // log, so the method must exist under this name before the saved panel is loaded.
    methods.addMethod ({}, "onResized", {}, {}, juce::Uuid(), false);
    methods.getMethod ("onResized")->setValid (true);
    methods.callObserver = [&] (TreskLuaMethod* m, const juce::Array<juce::var>&)
    {
        layouts += m->getName() == "onResized" ? 1 : 0;
        return juce::var();
    };

    juce::ValueTree saved (TreskIds::panel);
    saved.setProperty (TreskIds::name, "Played", nullptr);
    saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, false, nullptr);
    saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

    auto add = [&] (const juce::String& name, juce::ValueTree widget)
    {
        // A tree can have one parent, which the copy from everyProperty does not have yet. The
        // name given here is what getModulatorByName and the surface's destination refer to later.
        juce::ValueTree m (TreskIds::modulator);
        m.setProperty (TreskIds::name, name, nullptr);
        m.appendChild (widget, nullptr);
        saved.appendChild (m, nullptr);
    };

    add ("Keys", everyProperty (TreskIds::uiMidiKeyboard, {
        { TreskIds::componentRectangle, "10 10 300 80" },
        { TreskIds::uiMidiKeyboardOrientation, "verticalKeyboardFacingRight" },
        { TreskIds::uiMidiKeyboardWhiteButtonColour, "0xff101010" },
        { TreskIds::uiMidiKeyboardButtonArrowColour, "0xff202020" },
        { TreskIds::uiMidiKeyboardLowestVisibleKey, 24 },
        { TreskIds::uiMidiKeyboardOctaveFroMiddleC, 3 } }));
    add ("Pad", everyProperty (TreskIds::uiXYSurface, {
        { TreskIds::componentRectangle, "10 100 200 200" },
        { TreskIds::uiXYSurfaceBackgroundColour1, "0xff334455" },
        { TreskIds::uiXYSurfaceModulatorWidth, 20 },
        { TreskIds::uiXYSurfaceDestinationX, "Keys" } }));
    auto drawnTree = everyProperty (TreskIds::uiCustomComponent, { { TreskIds::componentRectangle, "220 100 90 90" },
                                                               { TreskIds::uiCustomWantsKeyboardFocus, true } });
    // Saved last, the layout method is bound first, before the bounds arrive.
    drawnTree.removeProperty (TreskIds::uiCustomResizedCallback, nullptr);
    // Setting a property that a ValueTree already holds keeps its old place; the removal just
    // before is what makes this one the last.
    drawnTree.setProperty (TreskIds::uiCustomResizedCallback, "onResized", nullptr);
    add ("Drawn", drawnTree);

    // The result is an error text, empty on success. The test stops here on failure, since the
    // lookups by name below would have nothing to dereference.
    ASSERT_EQ (loaded.restoreState (saved), "");
    adoptEditor (loaded);

    auto& keys = dynamic_cast<Recording<TreskMidiKeyboard>&> (*loaded.getModulatorByName ("Keys")->getComponent());
    auto& pad = dynamic_cast<Recording<TreskXYSurface>&> (*loaded.getModulatorByName ("Pad")->getComponent());
    auto& drawn = dynamic_cast<Recording<TreskCustomComponent>&> (*loaded.getModulatorByName ("Drawn")->getComponent());

    for (auto* log : { &keys.log, &pad.log, &drawn.log })
        EXPECT_FALSE (log->anyBeforeRestore()) << "work done while the widget was built";

    // The saved keyboard changes two colours, so work done for each property would give at least 2
    // here, and settings that were never applied would give 0.
    EXPECT_EQ (keys.log.timesDone (TreskMidiKeyboard::workKeyColours), 1);
    EXPECT_EQ (keys.log.timesDone (TreskMidiKeyboard::workKeyLayout), 1);
    EXPECT_EQ (pad.log.timesDone (TreskXYSurface::workBackgroundImage), 1);
    EXPECT_EQ (layouts, 1) << "the custom component's layout method";

    // What was applied is what was saved.
    auto& inner = keys.getKeyboard();
    EXPECT_EQ (inner.getOrientation(), juce::KeyboardComponentBase::verticalKeyboardFacingRight);
    EXPECT_EQ (inner.findColour (juce::MidiKeyboardComponent::whiteNoteColourId).getARGB(), 0xff101010u);
    EXPECT_EQ (inner.findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId).getARGB(), 0xff202020u);
    EXPECT_EQ (inner.getLowestVisibleKey(), 24);
    EXPECT_EQ (inner.getOctaveForMiddleC(), 3);
    EXPECT_EQ (inner.getBounds(), keys.getUsableRect());
    EXPECT_EQ (pad.getPoint().getWidth(), 20);
    EXPECT_TRUE (drawn.getWantsKeyboardFocus());

    // The surface finds its destination once the load is over.
    EXPECT_TRUE (pumpUntil ([&] { return pad.getDestinationX() != nullptr; }, 3000));

    // Checked after the wait, so the late lookup of the destination is covered too: finding it
    // must not count as an edit.
    EXPECT_FALSE (loaded.getUndoManager()->canUndo());
    EXPECT_EQ (loaded.getUndoManager()->getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (loaded.hasUnsavedChanges());
}
