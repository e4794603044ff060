// An XY surface edited in the property sidebar: a destination picked in its
// modulator list, and its background image renewed from the resources page.
#include "../panel_editor/TreskPropertySidebarFixture.h"

#include "modulators/TreskModulatorProcessor.h"
#include "properties/TreskModulatorListProperty.h"
#include "widgets/TreskXYSurface.h"

#include "TreskSyntheticMouse.h"
#include "../lua/TreskLuaTestSupport.h"

// Runs an XY surface together with the property sidebar, driving the real sidebar controls instead
// of setting the properties directly. One path goes from a choice in a row's combo box to the
// surface's destination, its point and the values it hands on. The other goes from a reload on the
// resources page to the image the surface holds. The last test has the destination's Lua method
// remove the surface during the pick, and checks that deletion waits until that call has unwound.
class TreskXYSurfaceSidebarTest : public TreskPropertySidebarTest
{
protected:
    TreskXYSurface& addSurface()
    {
        auto* surface = dynamic_cast<TreskXYSurface*> (&addWidget (TreskIds::uiXYSurface, "Pad", 250));
        EXPECT_NE (surface, nullptr);
        surface->setProperty (TreskIds::componentLabelVisible, false);
        return *surface;
    }

    /** Picks the modulator as the surface's X destination in its sidebar
        row's list, as the user does; false when the list lacks it. */
    bool pickDestinationX (TreskXYSurface& surface, const juce::String& name)
    {
        // Selecting comes first, because the rows looked up below belong to the selected
        // component.
        select ({ &surface });

        auto* r = row (TreskIds::uiXYSurfaceDestinationX);
        auto* list = r != nullptr ? dynamic_cast<TreskModulatorListProperty*> (r->getChildComponent (0)) : nullptr;
        if (list == nullptr)
            return false;

        auto& combo = list->getCombo();
        for (int i = 0; i < combo.getNumItems(); ++i)
        {
            if (combo.getItemText (i) == name)
            {
                // The synchronous notification runs the combo's listeners before this call
                // returns, so a test can check the surface on the next line. An item that is
                // already selected would notify nobody.
                combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
                return true;
            }
        }

        return false;
    }

    // Selects the row by its place in the page's list, so the list must have been refreshed
    // beforehand. A name that matches no row leaves the earlier selection in place.
    void reloadOnly (const juce::String& name)
    {
        auto listed = resourcePage().getListedResources();
        for (int i = 0; i < listed.size(); ++i)
            if (listed[i] != nullptr && listed[i]->getName() == name)
                resourcePage().getTable().selectRow (i);
        resourcePage().reloadSelectedResources();
    }
};

TEST_F (TreskXYSurfaceSidebarTest, ADestinationPickedInTheModulatorListIsUsedAtOnce)
{
    auto& surface = addSurface();
    reso->getOwner().getProcessor().setValueGeneric ({ 127.0, changedByGUI }, false, true);
    ASSERT_TRUE (pickDestinationX (surface, "Reso"));

    EXPECT_EQ (surface.getProperty (TreskIds::uiXYSurfaceDestinationX).toString(), "Reso");
    EXPECT_EQ (surface.getDestinationX(), &reso->getOwner());
    // At the full 127 the point's centre lies on the content's right edge, 256, and its left side
    // is half of its 16 pixels before that.
    EXPECT_EQ (surface.getPoint().getX(), 256 - 8) << "the point sits on Reso's 127";

    // A drag now hands X to it.
    auto& point = surface.getPoint();
    point.mouseDown (treskMouseEvent (point, { 8.0f, 8.0f }));
    point.mouseDrag (treskMouseEvent (surface, { 128.0f, 100.0f }));
    // The press was on the point's centre, so the centre follows the mouse to x = 128. That gives
    // 128 / 256 * 127 = 63.5, which rounds to the even 64.
    EXPECT_DOUBLE_EQ (reso->getOwner().getProcessor().getValue(), 64.0);
}

TEST_F (TreskXYSurfaceSidebarTest, ReloadRenewsTheBackgroundImageOfItsOwnResourceOnly)
{
    auto& resources = drums->getResourceManager();
    // A second resource is needed so that a reload can be aimed at something the surface does not
    // use.
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/other.png"), png (juce::Colours::blue))).wasOk());

    auto& surface = addSurface();
    surface.setProperty (TreskIds::uiXYSurfaceBgImageResource, "knob");
    ASSERT_TRUE (surface.getBackgroundImage().isValid());
    // Copying a juce::Image shares its pixel data, and == compares that identity, not the colours.
    // Holding the copy also keeps the old data alive, so a renewed image cannot turn up at the
    // same address and look unchanged.
    const auto before = surface.getBackgroundImage();
    EXPECT_EQ (before.getPixelAt (0, 0), juce::Colours::red);

    sidebar().getTabs().setCurrentTabIndex (1);
    resourcePage().setSize (400, 340);
    resourcePage().refreshResourceList();

    // The image's source changes; reloading another resource leaves it.
    write (home.getChildFile ("src/knob.png"), png (juce::Colours::yellow));
    reloadOnly ("other");
    EXPECT_TRUE (surface.getBackgroundImage() == before);

    resourcePage().getTable().deselectAllRows();
    reloadOnly ("knob");
    EXPECT_FALSE (surface.getBackgroundImage() == before);
    EXPECT_EQ (surface.getBackgroundImage().getPixelAt (0, 0), juce::Colours::yellow);
}

TEST_F (TreskXYSurfaceSidebarTest, ASurfaceThatTheDestinationPickedForItRemovesGoesOnceItsWorkIsDone)
{
    auto& surface = addSurface();
    auto* pad = &surface.getOwner();
    const juce::Component::SafePointer<juce::Component> alive (&surface);

    // Finer steps than pixels: placing the point hands Reso another value,
    // and Reso's forward method asks for the surface's removal on the way.
    surface.setProperty (TreskIds::uiXYSurfaceMaxX, 1000);
    // One pixel is now worth 1000 / 256, about 3.9. Reso's 10 falls between pixel 2 (7.8) and
    // pixel 3 (11.7), so reading the placed point back gives a value other than 10.
    auto& destination = reso->getOwner();
    auto& message = destination.getProcessor().getMainMessage();
    message.setProperty (TreskIds::midiMessageType, (int) CC);   // the forward method runs for what is sent
    message.setProperty (TreskIds::midiMessageTreskNumber, 71);
    destination.getProcessor().setValueGeneric ({ 10.0, changedByGUI }, false, true);

    auto& lua = *drums->getLuaManager();
    std::function<void()> removeSurface = [this, pad] { drums->removeModulator (pad); };
    registerTestStep (lua, "removeSurface", &removeSurface);
    lua.getMethodManager().addMethod ({}, "drop", "function drop(m, v) drops = (drops or 0) + 1 removeSurface() return v end",
                                      {}, juce::Uuid(), false);
    // Attached after Reso has its value, so the count in drops starts with the pick below and not
    // with this preparation.
    destination.setProperty (TreskIds::luaModulatorGetValueForMIDI, "drop");

    ASSERT_TRUE (pickDestinationX (surface, "Reso"));

    EXPECT_EQ (evalLua (lua, "drops"), "1");
    // The removal was requested inside the pick, yet the surface must still exist here. The
    // SafePointer turns null once it is deleted, which the pumped message loop brings about next.
    EXPECT_NE (alive, nullptr) << "deleted while its work was on the stack";
    EXPECT_TRUE (pumpUntil ([&] { return alive == nullptr; }, 5000));
    removeSurface = nullptr;
}
