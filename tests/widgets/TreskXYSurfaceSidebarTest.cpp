// An XY surface edited in the property sidebar: a destination picked in its
// modulator list, and its background image renewed from the resources page.
#include "../panel_editor/TreskPropertySidebarFixture.h"

#include "modulators/TreskModulatorProcessor.h"
#include "properties/TreskModulatorListProperty.h"
#include "widgets/TreskXYSurface.h"

#include "TreskSyntheticMouse.h"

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
    select ({ &surface });

    auto* r = row (TreskIds::uiXYSurfaceDestinationX);
    ASSERT_NE (r, nullptr);
    auto* list = dynamic_cast<TreskModulatorListProperty*> (r->getChildComponent (0));
    ASSERT_NE (list, nullptr);

    auto& combo = list->getCombo();
    int resoId = 0;
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == "Reso")
            resoId = combo.getItemId (i);
    ASSERT_NE (resoId, 0);
    combo.setSelectedId (resoId, juce::sendNotificationSync);

    EXPECT_EQ (surface.getProperty (TreskIds::uiXYSurfaceDestinationX).toString(), "Reso");
    EXPECT_EQ (surface.getDestinationX(), &reso->getOwner());
    EXPECT_EQ (surface.getPoint().getX(), 256 - 8) << "the point sits on Reso's 127";

    // A drag now hands X to it.
    auto& point = surface.getPoint();
    point.mouseDown (treskMouseEvent (point, { 8.0f, 8.0f }));
    point.mouseDrag (treskMouseEvent (surface, { 128.0f, 100.0f }));
    EXPECT_DOUBLE_EQ (reso->getOwner().getProcessor().getValue(), 64.0);
}

TEST_F (TreskXYSurfaceSidebarTest, ReloadRenewsTheBackgroundImageOfItsOwnResourceOnly)
{
    auto& resources = drums->getResourceManager();
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/other.png"), png (juce::Colours::blue))).wasOk());

    auto& surface = addSurface();
    surface.setProperty (TreskIds::uiXYSurfaceBgImageResource, "knob");
    ASSERT_TRUE (surface.getBackgroundImage().isValid());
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
