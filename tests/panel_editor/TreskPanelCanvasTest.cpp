/*
 * Runs the panel editor's canvas through its working life: layers, restoring a saved panel, adding
 * and pasting widgets, painting, script hooks, zoom and frame drags. State goes in mainly as saved
 * trees given to restoreState() or as editor properties, and comes back as bounds, parents,
 * properties, snapshot pixels or recorded script calls. Two tests register widget types of their
 * own in the factory, which outlives a test, so TearDown removes them. Dialogs, log messages and
 * the editor's name follow through the message loop; checks on them pump it first.
 */
#include "TreskPanelEditorFixture.h"
#include "TreskScriptedDialogs.h"

#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "lua/TreskLuaManager.h"

#include <luabind/object.hpp>

namespace
{
    /** A group or tabs widget that notes when it takes back its members. */
    class ReclaimingWidget : public TreskTestWidget
    {
    public:
        ReclaimingWidget (TreskModulator& m, const juce::Identifier& type, std::vector<juce::String>& log)
            : TreskTestWidget (m, type, false), reclaims (log) {}

        void reclaimOwnedComponents() override { reclaims.push_back (getProperty (TreskIds::uiType).toString()); }

        // The test's own list, shared by its widgets, so that their calls form one sequence whose
        // order can be compared.
        std::vector<juce::String>& reclaims;
    };
}

class TreskPanelCanvasTest : public TreskPanelEditorTest
{
protected:
    // The factory keeps its types between tests, and the makers that some tests register refer to
    // a list local to the test body. They are therefore dropped after each test, including those
    // that registered nothing.
    void TearDown() override
    {
        for (auto* type : { &TreskIds::uiTabs, &TreskIds::uiGroup })
            TreskComponentFactory::unregisterType (*type);

        TreskPanelEditorTest::TearDown();
    }

    /** A played canvas (no grid) of 200 × 100 in an editor of 1000 × 600. */
    TreskPanelCanvas& plainCanvas (bool editMode = false)
    {
        auto& e = editor();
        juce::NamedValueSet props;
        props.set (TreskIds::uiPanelEditMode, editMode);
        props.set (TreskIds::uiPanelCanvasRectangle, "0 0 200 100");
        e.restoreState (savedPanel (props));
        return canvasOf (e);
    }

    // Writes the image as a PNG below the test's home directory. The file name without its
    // extension later serves as the resource name: tile.png is used as "tile".
    juce::File writeImage (const juce::String& name, const juce::Image& image)
    {
        auto file = home.getChildFile ("src").getChildFile (name);
        file.getParentDirectory().createDirectory();
        juce::PNGImageFormat png;
        juce::FileOutputStream out (file);
        // A FileOutputStream opens an existing file at its end, so the old content is cut off
        // first. The stream closes on return, when the caller may read the file.
        out.setPosition (0);
        out.truncate();
        EXPECT_TRUE (png.writeImageToStream (image, out));
        return file;
    }
};

TEST_F (TreskPanelCanvasTest, ConstructionGivesOneLayerAndTheDefaultRectangle)
{
    auto& e = editor();
    auto& canvas = canvasOf (e);

    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 600 400");
    EXPECT_EQ (canvas.getType(), 0);
    EXPECT_EQ (canvas.getResizeFrame().getName(), "treskPanelCanvasResizableBorder");
    // The frame reaches 8 pixels past the canvas at the top and left and ends with it at the right
    // and bottom: -8 + 608 = 600 and -8 + 408 = 400.
    EXPECT_EQ (canvas.getResizeFrame().getBounds(), juce::Rectangle<int> (-8, -8, 608, 408));

    ASSERT_EQ (canvas.getNumLayers(), 1);
    auto* layer = canvas.getLayerFromArray (0);
    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString(), "New layer");
    const auto uid = layer->getProperty (TreskIds::uiPanelCanvasLayerUid).toString();
    EXPECT_EQ (uid.length(), 32);
    EXPECT_TRUE (uid.containsOnly ("0123456789abcdef")) << uid;
    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerColour).toString(), "0x000000");
    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerVisibility), juce::var (true));
    EXPECT_EQ ((int) layer->getProperty (TreskIds::uiPanelCanvasLayerIndex), 0);
    EXPECT_EQ (layer->getBounds(), canvas.getBounds());
    // ValueTree's == asks for the same underlying node, not for equal content, so the layer works
    // on the tree held by the editor.
    EXPECT_TRUE (e.getObjectTree().getChildWithName (TreskIds::uiPanelCanvasLayer) == layer->getObjectTree());

    EXPECT_EQ (canvas.getLayerFromArray (-1), nullptr);
    EXPECT_EQ (canvas.getLayerFromArray (1), nullptr);
    EXPECT_EQ (canvas.getLayerName (-1), "");
    EXPECT_EQ (canvas.getLayerName (1), "");
    EXPECT_EQ (canvas.getLayerName (0), "New layer");

    // Resized while it carries the zoom: the rectangle holds the size
    // without the zoom.
    e.setProperty (TreskIds::uiPanelZoom, 2.0);
    // At zoom 2 the saved size is 700 × 500, neither doubled nor halved.
    canvas.setSize (700, 500);
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 700 500");

    e.setProperty (TreskIds::uiPanelZoom, 1.0);
    canvas.setSize (640, 480);
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 640 480");
}

TEST_F (TreskPanelCanvasTest, LayersWithoutATreeGoOnTopAndTheCurrentOneIsTheTopVisible)
{
    auto& canvas = canvasOf (editor());
    auto* a = canvas.getLayerFromArray (0);
    auto* b = canvas.addLayer();
    auto* c = canvas.addLayer();

    EXPECT_EQ ((int) b->getProperty (TreskIds::uiPanelCanvasLayerIndex), 1);
    EXPECT_EQ ((int) c->getProperty (TreskIds::uiPanelCanvasLayerIndex), 2);
    EXPECT_NE (a->getProperty (TreskIds::uiPanelCanvasLayerUid), c->getProperty (TreskIds::uiPanelCanvasLayerUid));
    // c has the highest index, 2, and is visible. Below, hiding it hands the role to b.
    EXPECT_EQ (canvas.getCurrentLayer(), c);

    c->setVisible (false);
    EXPECT_EQ (c->getProperty (TreskIds::uiPanelCanvasLayerVisibility), juce::var (false));
    EXPECT_EQ (canvas.getCurrentLayer(), b);

    b->setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    EXPECT_FALSE (b->isVisible());
    a->setVisible (false);
    // With every layer hidden the bottom one is current, so the result is not null.
    EXPECT_EQ (canvas.getCurrentLayer(), a);

    EXPECT_EQ (canvas.compareLayers (a, b), -1);
    EXPECT_EQ (canvas.compareLayers (c, b), 1);
    EXPECT_EQ (canvas.compareLayers (b, b), 0);

    canvas.setLayersInterceptClicks (false);
    // Start values opposite to the expected ones, so both must really be written.
    bool self = true, children = false;
    a->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (TreskPanelCanvasTest, RestorePutsTheSavedLayersAndWidgetsBack)
{
    TreskLog log;
    TreskLogCapture capture (log);

    std::vector<juce::String> reclaims;
    // The maker keeps a copy of the type pointer, as the loop variable is gone by the time a
    // widget is made, and a reference to the one list.
    for (auto* type : { &TreskIds::uiTabs, &TreskIds::uiGroup })
        TreskComponentFactory::registerType (*type, [type, &reclaims] (TreskModulator& m)
        {
            return std::make_unique<ReclaimingWidget> (m, *type, reclaims);
        });

    auto& e = editor();
    auto& canvas = canvasOf (e);
    canvas.addLayer();
    canvas.addLayer();
    ASSERT_EQ (canvas.getNumLayers(), 3);

    auto lost = savedModulator ("Lost", "a");
    // Without its component child this modulator cannot get a widget, so the restore has to skip
    // it and go on with the rest.
    lost.removeAllChildren (nullptr);

    auto back = savedModulator ("Back", "a");
    back.getChildWithName (TreskIds::component).setProperty (TreskIds::componentSentBack, true, nullptr);
    auto hidden = savedModulator ("Hidden", "b");
    hidden.getChildWithName (TreskIds::component).setProperty (TreskIds::componentVisibility, false, nullptr);

    juce::NamedValueSet props;
    props.set (TreskIds::uiPanelEditMode, false);
    props.set (TreskIds::uiPanelCanvasRectangle, "0 0 300 200");
    // The layers are given in the reverse of their index order and Group stands before Tabs, so
    // neither the stacking nor the reclaiming can come out right by following the saved order
    // alone.
    e.restoreState (savedPanel (props, {
        savedLayer ("Top", "b", 1), savedLayer ("Bottom", "a", 0),
        savedModulator ("Cutoff", "a"), savedModulator ("Resonance", "b"), lost,
        savedModulator ("Nowhere", "zzz"), back, hidden,
        savedModulator ("Group", "a", TreskIds::uiGroup), savedModulator ("Tabs", "a", TreskIds::uiTabs) }));

    ASSERT_EQ (canvas.getNumLayers(), 2);
    auto* bottom = canvas.getLayerFromArray (0);
    auto* top = canvas.getLayerFromArray (1);
    EXPECT_EQ (canvas.getLayerName (0), "Bottom");
    EXPECT_EQ (canvas.getLayerName (1), "Top");
    EXPECT_EQ (canvas.getIndexOfChildComponent (bottom) < canvas.getIndexOfChildComponent (top), true);
    EXPECT_EQ (canvas.getLayer ("a"), bottom);
    EXPECT_EQ (canvas.getLayerByName ("Top"), top);
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (e.getObjectTree().getNumChildren(), 2);   // only the saved layer trees remain

    auto widget = [&] (const char* name) { return panel->getModulatorByName (name)->getComponent(); };
    // Eight modulators were saved and Lost was not added, which leaves 7.
    EXPECT_EQ (panel->getNumModulators(), 7);
    EXPECT_EQ (widget ("Cutoff")->getParentComponent(), bottom);
    EXPECT_EQ (widget ("Resonance")->getParentComponent(), top);
    EXPECT_EQ (widget ("Cutoff")->getBounds(), juce::Rectangle<int> (10, 10, 50, 20));
    EXPECT_EQ (widget ("Nowhere")->getParentComponent(), bottom);   // a uid of no layer: the first one shows it
    // Cutoff and Nowhere come before Back on this layer; the sent-back flag still puts it at child
    // index 0, behind them.
    EXPECT_EQ (bottom->getIndexOfChildComponent (widget ("Back")), 0);
    EXPECT_FALSE (widget ("Hidden")->isVisible());
    EXPECT_TRUE (widget ("Resonance")->isVisible());

    // One call for each container, the tabs first although the group was saved first.
    EXPECT_EQ (reclaims, (std::vector<juce::String> { "uiTabs", "uiGroup" }));

    EXPECT_TRUE (logged (capture, TreskLog::Error, "TreskPanelCanvas::addNewComponent a modulator without a component "
                                                   "was attempted, not possible when adding from a ValueTree"));
    EXPECT_TRUE (logged (capture, TreskLog::Warn, "TreskPanelCanvas::restoreState failed to add component: Lost"));

    // The ERROR line also opens the log's alert; it must not reach the next test.
    EXPECT_TRUE (pumpUntil ([] { return TreskScriptedDialogs::get().count ("modal") > 0; }));
    TreskScriptedDialogs::get().records.clear();

    // Building modulators and layers in a restore counts neither as an undoable step nor as a
    // change.
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
    EXPECT_FALSE (panel->hasChangesToSave());
    EXPECT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));

    // Played: layers let only their widgets take clicks.
    bool self = true, children = false;
    bottom->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    // Switching to edit mode also changes the layers that already exist; a layer then takes clicks
    // itself, besides its widgets.
    e.setProperty (TreskIds::uiPanelEditMode, true);
    bottom->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_TRUE (children);
}

TEST_F (TreskPanelCanvasTest, ContainersTakeBackTheirMembersTabsFirstThenGroupsInListOrder)
{
    // Noted by name, so the order within each kind shows.
    std::vector<juce::String> reclaims;
    for (auto* type : { &TreskIds::uiTabs, &TreskIds::uiGroup })
        TreskComponentFactory::registerType (*type, [type, &reclaims] (TreskModulator& m)
        {
            // A separate class from ReclaimingWidget, since that one notes the type, by which two
            // groups could not be told apart.
            struct Named : public TreskTestWidget
            {
                Named (TreskModulator& mod, const juce::Identifier& t, std::vector<juce::String>& log)
                    : TreskTestWidget (mod, t, false), names (log) {}
                void reclaimOwnedComponents() override { names.push_back (getOwner().getName()); }
                std::vector<juce::String>& names;
            };
            return std::make_unique<Named> (m, *type, reclaims);
        });

    auto& e = editor();
    juce::NamedValueSet props;
    props.set (TreskIds::uiPanelEditMode, false);

    // The suffix keeps the names of the two restores apart, and the cleared list holds the calls
    // of the latest restore only.
    const auto restore = [&] (const juce::String& n)
    {
        reclaims.clear();
        e.restoreState (savedPanel (props, { savedModulator ("GroupA" + n, "a", TreskIds::uiGroup),
                                             savedModulator ("TabsA" + n, "a", TreskIds::uiTabs),
                                             savedModulator ("Plain" + n, "a"),
                                             savedModulator ("GroupB" + n, "a", TreskIds::uiGroup),
                                             savedModulator ("TabsB" + n, "a", TreskIds::uiTabs) }));
    };

    restore ("1");
    // Saved as GroupA, TabsA, Plain, GroupB, TabsB: the tabs come out first, then the groups, each
    // kind in saved order. Plain is an ordinary widget and notes nothing.
    EXPECT_EQ (reclaims, (std::vector<juce::String> { "TabsA1", "TabsB1", "GroupA1", "GroupB1" }));

    // Restored onto a panel that has modulators: its containers take part too.
    restore ("2");
    // The second restore adds its five modulators to the first five instead of replacing them.
    EXPECT_EQ (panel->getNumModulators(), 10);
    // The kinds are sorted over the whole list, so TabsA2 comes before GroupA1 although it was
    // added later.
    EXPECT_EQ (reclaims, (std::vector<juce::String> { "TabsA1", "TabsB1", "TabsA2", "TabsB2",
                                                      "GroupA1", "GroupB1", "GroupA2", "GroupB2" }));
}

TEST_F (TreskPanelCanvasTest, PastedWidgetLandsOnTheCurrentLayerWhateverItsUid)
{
    auto& canvas = canvasOf (editor());
    auto* upper = canvas.addLayer();

    // The last argument decides the placing: with false the widget is made but given no parent,
    // which is left to the caller.
    auto* restored = canvas.addNewComponent (savedModulator ("Nowhere", "zzz"), nullptr, false);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getParentComponent(), nullptr);

    // With true it goes onto the current layer, and its saved uid is overwritten with that
    // layer's, so that uid and parent agree.
    auto* pasted = canvas.addNewComponent (savedModulator ("Pasted", "zzz"), nullptr, true);
    ASSERT_NE (pasted, nullptr);
    EXPECT_EQ (pasted->getParentComponent(), upper);
    EXPECT_EQ (pasted->getProperty (TreskIds::componentLayerUid), upper->getProperty (TreskIds::uiPanelCanvasLayerUid));

    auto* added = canvas.addNewComponent (TreskIds::uiSlider, { 40, 30 });
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getPosition(), juce::Point<int> (40, 30));
    EXPECT_EQ (added->getParentComponent(), upper);
}

//==============================================================================
TEST_F (TreskPanelCanvasTest, PaintsTheBackgroundColourAndGradients)
{
    auto& canvas = plainCanvas();
    auto& e = canvas.getEditor();

    e.setProperty (TreskIds::uiPanelBackgroundColour, "ff336699");
    auto image = snapshot (canvas);
    EXPECT_EQ (image.getPixelAt (100, 50).getARGB(), 0xff336699u);
    EXPECT_EQ (image.getPixelAt (30, 80).getARGB(), 0xff336699u);

    // Colours are read with or without the 0x prefix, alpha first.
    e.setProperty (TreskIds::uiPanelBackgroundColour1, "0xff0000ff");
    e.setProperty (TreskIds::uiPanelBackgroundColour2, "ffff0000");
    const juce::Colour blue (0xff0000ff), red (0xffff0000);

    struct Probe { int x, y; juce::Colour expected; };
    struct Case { int type; std::vector<Probe> probes; };
    // Pixels are sampled at their centres. For type 1, running down 100 pixels, y = 50 lies at
    // 50.5 / 100 = 0.505 of the way; for type 2, running across 200, x = 100 lies at 100.5 / 200 =
    // 0.5025. Type 3 spreads from the centre, so opposite corners both show the end colour.
    const Case cases[] = {
        { 1, { { 100, 0, blue }, { 100, 99, red }, { 0, 50, blue.interpolatedWith (red, 0.505f) }, { 199, 50, blue.interpolatedWith (red, 0.505f) } } },
        { 2, { { 0, 50, blue }, { 199, 50, red }, { 100, 0, blue.interpolatedWith (red, 0.5025f) } } },
        { 3, { { 100, 50, blue }, { 0, 0, red }, { 199, 99, red } } },
    };

    for (auto& c : cases)
    {
        e.setProperty (TreskIds::uiPanelBackgroundGradientType, c.type);
        image = snapshot (canvas);
        for (auto& p : c.probes)
            EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), p.expected, 6))
                << "type " << c.type << " at " << p.x << "," << p.y << ": " << image.getPixelAt (p.x, p.y).toString();
    }
}

TEST_F (TreskPanelCanvasTest, PaintsTheImageTiledAtItsAlphaAndDropsIt)
{
    // Left half red and right half green, so a pixel's colour tells which column of the tile was
    // painted there.
    juce::Image tile (juce::Image::ARGB, 10, 10, true);
    tile.clear ({ 0, 0, 5, 10 }, juce::Colour (0xffff0000));
    tile.clear ({ 5, 0, 5, 10 }, juce::Colour (0xff00ff00));
    ASSERT_TRUE (panel->getResourceManager().addResource (writeImage ("tile.png", tile)).wasOk());

    auto& canvas = plainCanvas();
    auto& e = canvas.getEditor();
    e.setProperty (TreskIds::uiPanelBackgroundColour, "ffffffff");
    e.setProperty (TreskIds::uiPanelImageLayout, 8192);
    e.setProperty (TreskIds::uiPanelImageResource, "tile");

    auto image = snapshot (canvas);
    // The column within the tile is x modulo 10, and 0 to 4 is red: 12 gives 2, red; 197 gives 7,
    // green.
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (7, 2).getARGB(), 0xff00ff00u);
    EXPECT_EQ (image.getPixelAt (12, 13).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (197, 95).getARGB(), 0xff00ff00u);

    e.setProperty (TreskIds::uiPanelImageAlpha, 128);
    image = snapshot (canvas);
    // 128 / 255 is about 0.502, so red over white keeps its red at 255 and brings green and blue
    // down to about 127.
    EXPECT_TRUE (near (image.getPixelAt (2, 2), juce::Colours::white.interpolatedWith (juce::Colour (0xffff0000), 128 / 255.0f), 3))
        << image.getPixelAt (2, 2).toString();

    e.setProperty (TreskIds::uiPanelImageResource, "-- None");
    image = snapshot (canvas);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xffffffffu);
}

TEST_F (TreskPanelCanvasTest, EditGridFollowsTheSnapSizeAndBackgroundBrightness)
{
    auto& canvas = plainCanvas (true);
    auto& e = canvas.getEditor();

    struct Case { const char* background; int snap; bool grid; juce::uint8 plain, line; };
    // A line at alpha 26 moves each channel by 26: white drops to 229, black rises to 26. In the
    // last case the snap size of 2 is too small for a grid, so line pixels equal plain ones.
    const Case cases[] = {
        { "ffffffff", 8, true, 255, (juce::uint8) (255 - 26) },   // black lines at alpha 26
        { "ff000000", 8, true, 0, 26 },                          // white lines on a dark panel
        { "ffffffff", 2, false, 255, 255 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.background) + " snap " + juce::String (c.snap));
        e.setProperty (TreskIds::uiPanelBackgroundColour, c.background);
        e.setProperty (TreskIds::uiPanelBackgroundColour1, c.background);
        e.setProperty (TreskIds::uiPanelSnapSize, c.snap);

        const auto image = snapshot (canvas);
        // With a snap size of 8 a line lies where x or y is a multiple of 8. 12 and 20 both leave
        // 4, so this pixel is clear of lines; 16, 24 and 40 divide evenly.
        EXPECT_NEAR (image.getPixelAt (12, 20).getRed(), c.plain, 1);        // inside a tile
        EXPECT_NEAR (image.getPixelAt (16, 20).getRed(), c.line, 1);         // its left edge
        EXPECT_NEAR (image.getPixelAt (12, 24).getRed(), c.line, 1);         // its top edge
        EXPECT_NEAR (image.getPixelAt (40, 21).getRed(), c.line, 1);
        EXPECT_EQ (image.getPixelAt (12, 20).getAlpha(), 255);
    }
}

TEST_F (TreskPanelCanvasTest, PaintHookReplacesEverythingAndAnEmptyNameKeepsIt)
{
    auto& calls = recordScriptCalls();
    auto* painter = scriptMethod ("paintIt");

    auto& canvas = plainCanvas (true);
    auto& e = canvas.getEditor();
    e.setProperty (TreskIds::uiPanelBackgroundColour, "ff336699");
    e.setProperty (TreskIds::luaPanelPaintBackground, "paintIt");

    // Setting up may have called scripts already; only the snapshot's call is to be counted.
    calls.clear();
    auto image = snapshot (canvas);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, painter);
    ASSERT_EQ (calls[0].second.size(), 2);
    EXPECT_EQ (calls[0].second[0], juce::var ((juce::int64) (juce::pointer_sized_int) &canvas));
    // An open area, a grid line and the inside of a tile: all stay transparent, since the recorded
    // hook draws nothing and the canvas adds neither background nor grid.
    for (auto p : { juce::Point<int> (100, 50), juce::Point<int> (16, 20), juce::Point<int> (12, 20) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

    // Setting an empty name does not remove the hook; "-- None" below does.
    e.setProperty (TreskIds::luaPanelPaintBackground, "");
    calls.clear();
    snapshot (canvas);
    EXPECT_EQ (calls.size(), 1u);

    // A method that is not valid is not called, and the canvas paints itself.
    painter->setValid (false);
    calls.clear();
    image = snapshot (canvas);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 255);

    e.setProperty (TreskIds::luaPanelPaintBackground, "-- None");
    // Made valid again first, so the missing call can only come from the removed name.
    painter->setValid (true);
    calls.clear();
    snapshot (canvas);
    EXPECT_TRUE (calls.empty());
}

TEST_F (TreskPanelCanvasTest, ResizedAndFileDragHooksGetTheirArguments)
{
    auto& calls = recordScriptCalls();
    auto* resizedHook = scriptMethod ("onResized");
    auto* dropHook = scriptMethod ("onDrop");
    auto* enterHook = scriptMethod ("onEnter");
    auto* exitHook = scriptMethod ("onExit");

    auto& canvas = plainCanvas();
    auto& e = canvas.getEditor();
    e.setProperty (TreskIds::luaPanelResized, "onResized");
    e.setProperty (TreskIds::luaPanelFileDragDropHandler, "onDrop");
    e.setProperty (TreskIds::luaPanelFileDragEnterHandler, "onEnter");
    e.setProperty (TreskIds::luaPanelFileDragExitHandler, "onExit");

    calls.clear();
    canvas.setSize (320, 240);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, resizedHook);
    // The argument is the address of the panel, not of the canvas.
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ juce::var ((juce::int64) (juce::pointer_sized_int) panel) }));

    const juce::StringArray files { "/x/a.panel" };
    calls.clear();
    EXPECT_TRUE (canvas.isInterestedInFileDrag (files));
    canvas.fileDragEnter (files, 3, 4);
    canvas.fileDragExit (files);
    canvas.filesDropped (files, 5, 6);
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].first, enterHook);
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ juce::var (files), 3, 4 }));
    EXPECT_EQ (calls[1].first, exitHook);
    EXPECT_EQ (calls[1].second, juce::Array<juce::var> ({ juce::var (files) }));
    EXPECT_EQ (calls[2].first, dropHook);
    EXPECT_EQ (calls[2].second, juce::Array<juce::var> ({ juce::var (files), 5, 6 }));
    // The canvas itself added no modulators for the dropped panel file.
    EXPECT_EQ (panel->getNumModulators(), 0);
}

TEST_F (TreskPanelCanvasTest, DraggingTheResizeFrameMarksThePanelChangedButResizingTheWindowDoesNot)
{
    auto& canvas = plainCanvas (true);
    auto& e = canvas.getEditor();
    ASSERT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));

    e.setSize (900, 500);
    e.setProperty (TreskIds::uiPanelZoom, 1.5);
    e.setProperty (TreskIds::uiPanelZoom, 1.0);
    EXPECT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));
    EXPECT_FALSE (panel->hasChangesToSave());

    juce::Component& frame = canvas.getResizeFrame();
    // The frame is 208 × 108 here, so the press lands at (206, 54): 2 pixels inside the right edge
    // and far from the corners, which drags the width only.
    const juce::Point<float> press ((float) frame.getWidth() - 2.0f, (float) frame.getHeight() / 2.0f);
    frame.mouseDown (mouseEvent (frame, press, press));
    frame.mouseDrag (mouseEvent (frame, press + juce::Point<float> (30.0f, 0.0f), press));
    frame.mouseUp (mouseEvent (frame, press + juce::Point<float> (30.0f, 0.0f), press));

    EXPECT_EQ (canvas.getWidth(), 230);
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 230 100");
    EXPECT_TRUE (panel->hasChangesToSave());
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));
    // The title changes at once, the editor's name only through the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return e.getName().endsWith ("*"); }));
}

TEST_F (TreskPanelCanvasTest, AFrameDragWhileZoomedIsSavedAndTheCanvasKeepsItsOrigin)
{
    auto& canvas = plainCanvas (true);
    auto& e = canvas.getEditor();
    e.setSize (900, 500);
    e.setProperty (TreskIds::uiPanelZoom, 1.5);

    // The frame lies on the zoomed canvas: its events count in canvas pixels.
    juce::Component& frame = canvas.getResizeFrame();
    auto drag = [&frame, this] (juce::Point<float> press, juce::Point<float> by)
    {
        frame.mouseDown (mouseEvent (frame, press, press));
        frame.mouseDrag (mouseEvent (frame, press + by, press));
        frame.mouseUp (mouseEvent (frame, press + by, press));
    };

    // The right edge, 30 to the right.
    drag ({ (float) frame.getWidth() - 2.0f, (float) frame.getHeight() / 2.0f }, { 30.0f, 0.0f });
    // At zoom 1.5 a drag of 30 still adds 30, 200 to 230, with no division by the zoom.
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 230, 100));
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 230 100");

    // The top-left corner, 30 right and down: a smaller canvas, still at the
    // origin, its layers filling it and the magnifier as large as it shows.
    drag ({ 2.0f, 2.0f }, { 30.0f, 30.0f });
    // Dragging the top-left corner inwards takes 30 off each side, 230 - 30 = 200 and 100 - 30 =
    // 70, and the canvas still starts at 0, 0.
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 200, 70));
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 200 70");
    for (int i = 0; i < canvas.getNumLayers(); ++i)
        EXPECT_EQ (canvas.getLayerFromArray (i)->getBounds(), canvas.getLocalBounds());
    auto& magnifier = e.getViewport().getMagnifier();
    // The canvas size times the zoom: 200 × 1.5 = 300 and 70 × 1.5 = 105.
    EXPECT_EQ (magnifier.getWidth(), 300);
    EXPECT_EQ (magnifier.getHeight(), 105);
    EXPECT_TRUE (panel->hasChangesToSave());

    // Saved and opened again, the canvas has the size it was given.
    const auto file = home.getChildFile ("Resized.panel");
    ASSERT_EQ (TreskPanel::savePanelXml (file, panel, false), "");
    const int before = manager->getNumPanels();
    manager->openPanelFromFile (file);
    ASSERT_EQ (manager->getNumPanels(), before + 1);
    // A newly opened panel is the last in the manager's list.
    auto* opened = manager->getPanel (manager->getNumPanels() - 1);
    ASSERT_NE (opened->getCanvas(), nullptr);
    EXPECT_EQ (opened->getCanvas()->getBounds(), juce::Rectangle<int> (0, 0, 200, 70));
}

TEST_F (TreskPanelCanvasTest, FillTypeFromPropertiesWithMissingColoursIsTransparent)
{
    juce::ValueTree tree ("t");
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // The tree has none of the three properties, so the fill set here must be transparent. The
        // fillAll() below paints with it, and the white from above has to show through unchanged.
        fillTypeFromProperties (g, { 0, 0, 20, 10 }, tree, TreskIds::uiPanelBackgroundGradientType,
                                TreskIds::uiPanelBackgroundColour1, TreskIds::uiPanelBackgroundColour2);
        g.fillAll();
    }
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xffffffffu);
}

TEST_F (TreskPanelCanvasTest, LayersPaintTheirColourAndRestackInArrayOrder)
{
    auto& canvas = plainCanvas();
    canvas.getEditor().setProperty (TreskIds::uiPanelBackgroundColour, "ffffffff");
    auto* bottom = canvas.getLayerFromArray (0);
    auto* top = canvas.addLayer();

    top->setProperty (TreskIds::uiPanelCanvasLayerColour, "800000ff");
    auto image = snapshot (canvas);
    // Alpha 0x80 is 128, so about half the white shows through and the pixel is near (127, 127,
    // 255).
    EXPECT_TRUE (near (image.getPixelAt (100, 50), juce::Colours::white.interpolatedWith (juce::Colours::blue, 128 / 255.0f), 2))
        << image.getPixelAt (100, 50).toString();

    bottom->setProperty (TreskIds::uiPanelCanvasLayerColour, "ffff0000");
    top->setVisible (false);
    // Restacking only puts the layers in order; a hidden layer must not come back into view, or
    // its blue would tint the red below.
    canvas.restackLayers();
    EXPECT_FALSE (top->isVisible());
    EXPECT_LT (canvas.getIndexOfChildComponent (bottom), canvas.getIndexOfChildComponent (top));
    EXPECT_EQ (snapshot (canvas).getPixelAt (100, 50).getARGB(), 0xffff0000u);

    // The canvas's own frame stays above the layers.
    EXPECT_GT (canvas.getIndexOfChildComponent (&canvas.getResizeFrame()), canvas.getIndexOfChildComponent (top));
}

TEST_F (TreskPanelCanvasTest, SelectingATransformedWidgetResetsItsTransform)
{
    auto& e = editor();
    auto& m = add();
    auto& widget = widgetOf (m);

    widget.setTransform (juce::AffineTransform::scale (2.0f));
    // Joining the selection resets the transform, and so does leaving it: the scale of 3 set below
    // is gone after clearSelection().
    e.getSelection().addToSelection (&widget);
    EXPECT_TRUE (widget.getTransform().isIdentity());

    widget.setTransform (juce::AffineTransform::scale (3.0f));
    e.getSelection().clearSelection();
    EXPECT_TRUE (widget.getTransform().isIdentity());
    EXPECT_EQ (e.getSelection().getNumSelected(), 0);
}

TEST_F (TreskPanelCanvasTest, DeletingTheEditorTakesItsWidgetsAndTreeAlong)
{
    auto& e = editor();
    e.restoreState (savedPanel ({}, { savedModulator ("Cutoff"), savedModulator ("Resonance") }));
    ASSERT_EQ (panel->getNumModulators(), 2);
    e.getSelection().addToSelection (panel->getModulatorByIndex (0)->getComponent());

    // Deletes the editor: e must not be used below, which is why the checks go through the panel.
    editors.clear();
    EXPECT_EQ (panel->getNumModulators(), 0);
    EXPECT_FALSE (panel->getObjectTree().getChildWithName (TreskIds::uiPanelEditor).isValid());
    // With false no new editor is made, so null shows that the old one is gone.
    EXPECT_EQ (panel->getEditor (false), nullptr);
}

TEST_F (TreskPanelCanvasTest, CustomLookAndFeelReachesTheWidgetsOfEveryLayer)
{
    TreskLog log;
    TreskLogCapture capture (log);

    auto& canvas = canvasOf (editor());
    auto* upper = canvas.addLayer();
    auto* lower = canvas.getLayerFromArray (0);
    // The third argument names the layer; without it both sliders would go onto the upper one.
    auto* a = canvas.addNewComponent (TreskIds::uiSlider, { 0, 0 }, lower);
    auto* b = canvas.addNewComponent (TreskIds::uiSlider, { 0, 0 }, upper);
    ASSERT_EQ (a->getParentComponent(), lower);
    ASSERT_EQ (b->getParentComponent(), upper);

    juce::LookAndFeel_V2 look;
    canvas.setCustomLookAndFeel (&look);
    EXPECT_EQ (&a->getLookAndFeel(), &look);
    EXPECT_EQ (&b->getLookAndFeel(), &look);

    // A script value that is no look-and-feel changes nothing.
    auto& methods = panel->getLuaManager()->getMethodManager();
    {
        // The Lua state is used under the method lock, and the scope releases it before messages
        // are pumped below.
        const TreskScriptLock::ScopedLockType sl (methods.getLock());
        auto* L = panel->getLuaManager()->getLuaState();
        ASSERT_NE (L, nullptr);
        canvas.setCustomLookAndFeel (luabind::object (L, 42));
        upper->setCustomLookAndFeel (luabind::object (L, "text"));
    }
    EXPECT_EQ (&a->getLookAndFeel(), &look);
    EXPECT_EQ (&b->getLookAndFeel(), &look);

    EXPECT_TRUE (pumpUntil ([&]
    {
        int found = 0;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::Warn && m.message.startsWith ("Unable to cast passed LookAndFeel object to anything usable: "))
                ++found;
        // One warning from the canvas call and one from the layer call.
        return found == 2;
    }));

    // look is a local and goes before the fixture's widgets do, so they have to let go of it
    // first.
    upper->applyLookAndFeel (nullptr);
    a->setLookAndFeel (nullptr);
}
