// The layer list on a display: a row dragged by its handle through the
// framework's own drag and drop, and the window's Close item.
#include "TreskPanelEditorFixture.h"
#include "TreskXErrors.h"

#include "app/TreskChildWindow.h"
#include "app/TreskPanelWindowManager.h"
#include "panel_editor/DragIconComponent.h"
#include "panel_editor/TreskPanelLayerList.h"
#include "panel_editor/TreskPanelLayerListItem.h"

// Feeds mouse events to the window peer of a layer list, so that hit testing, button state and the
// start of a drag run through the framework as they do for a real mouse. The canvas gets its three
// layers before the list is built on the panel, and the list goes on the desktop because it has no
// peer of its own otherwise. The test of the Close item works on the list inside the window
// manager's own layer window instead.
class TreskLayerListDragTest : public TreskPanelEditorTest
{
protected:
    void SetUp() override
    {
        TreskPanelEditorTest::SetUp();
        TRESK_NEEDS_WINDOWS();

        auto& canvas = canvasOf (editor());
        canvas.getLayerFromArray (0)->setProperty (TreskIds::uiPanelCanvasLayerName, "A");
        canvas.addLayer()->setProperty (TreskIds::uiPanelCanvasLayerName, "B");
        canvas.addLayer()->setProperty (TreskIds::uiPanelCanvasLayerName, "C");

        list = std::make_unique<TreskPanelLayerList> (*panel);
        list->setTopLeftPosition (100, 100);
        list->addToDesktop (0);
        list->setVisible (true);
    }

    void TearDown() override
    {
        // The current modifiers are a static of the framework; a test that stopped with the left
        // button down would otherwise hand it on to the next one.
        juce::ModifierKeys::currentModifiers = {};
        list.reset();
        TreskPanelEditorTest::TearDown();
    }

    /** The mouse at a point of the component, with these buttons down, as
        the system reports it. */
    void mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        auto* peer = list->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = buttons;
        const auto inPeer = peer->getComponent().getLocalPoint (&c, at).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 50);
    }

    std::unique_ptr<TreskPanelLayerList> list;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (TreskLayerListDragTest, AHandleDragOfSixPixelsStartsADragOfItsRow)
{
    auto* item = dynamic_cast<TreskPanelLayerListItem*> (list->getListBox().getComponentForRowNumber (1));
    ASSERT_NE (item, nullptr);
    auto& handle = item->getDragHandle();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<int> down (12, 10);

    // A move with no button comes first, so the next event is seen as a press on the handle.
    mouseAt (handle, down, {});
    mouseAt (handle, down, left);
    EXPECT_EQ (list->getListBox().getSelectedRow(), 1);

    // An offset of (3, 4) is 5 px long and starts nothing; (6, 0) below is exactly 6 px, so the
    // limit itself already counts as a drag.
    mouseAt (handle, down + juce::Point<int> (3, 4), left);   // 5 px
    EXPECT_FALSE (list->isDragAndDropActive());
    EXPECT_FALSE (item->isDragging());

    mouseAt (handle, down + juce::Point<int> (6, 0), left);
    EXPECT_TRUE (item->isDragging());
    ASSERT_TRUE (list->isDragAndDropActive());
    EXPECT_EQ (list->getCurrentDragDescription().toString(), "layer_item_1");

    mouseAt (handle, down + juce::Point<int> (6, 0), {});
    EXPECT_TRUE (pumpUntil ([this] { return ! list->isDragAndDropActive(); }, 3000));
    EXPECT_FALSE (item->isDragging());
}

TEST_F (TreskLayerListDragTest, CloseShowsAHiddenWindowAndClosesAVisibleOne)
{
    auto& windows = TreskPanelWindowManager::of (*panel);
    auto* window = windows.getWindow (TreskPanelWindowManager::LayerEditor);
    ASSERT_NE (window, nullptr);
    auto* content = dynamic_cast<TreskPanelLayerList*> (window->getContent());
    ASSERT_NE (content, nullptr);
    ASSERT_FALSE (window->isVisible());

    // The same item does both jobs: a hidden window is shown, a visible one is closed and given up
    // by the manager, so window and content are not used after the second call.
    content->menuItemSelected (1, 0);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (windows.isCreated (TreskPanelWindowManager::LayerEditor));

    content->menuItemSelected (1, 0);
    EXPECT_FALSE (windows.isCreated (TreskPanelWindowManager::LayerEditor));
}
