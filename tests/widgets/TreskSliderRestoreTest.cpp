// Sliders restored from saved trees, compared with a recorded fixture of
// what they were: the tree, the internal slider, its text box and buttons,
// the name label and the modulator's range. Run with
// TRESK_RECORD_FIXTURES=1 to write the fixture anew (the test then reports
// itself as skipped).
#include "TreskWidgetFixture.h"

#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "widgets/TreskComponentFactory.h"

#include <map>

namespace
{
    /** One saved slider: the panel it is made in, and what its saved tree
        holds besides a fresh slider's values. */
    struct SliderRow
    {
        // Names the row's section in the fixture and, in the panel test, its modulator, so it has
        // to be unique and renaming it means recording again.
        const char* name;
        const char* panelLook;      // uiPanelLookAndFeel of the panel
        bool legacy;                // uiPanelLegacyMode
        bool full;                  // every slider property changed; else only the type is saved
        // Null in rows that are not full, as is look; savedTreeFor() returns before it reads
        // either.
        const char* style;
        const char* look;           // uiSliderLookAndFeel
        bool custom;                // uiSliderLookAndFeelIsCustom
        // Written to the tree only for full rows. There 0 means no value box, while a plain row's
        // 0 is unused and its slider keeps the position it is made with.
        int valuePosition;
    };

    // The rows pair panel looks with slider looks that differ from them. Four of them, newV4Dark,
    // newV2IncDec, newBarVertical and plainNew, have a "V4 Light" panel without legacy mode and
    // also take part in the panel test.
    const SliderRow sliderRows[] = {
        { "newV4Dark",      "V4 Light", false, true,  "LinearHorizontal",   "V4 Dark",     true,  1 },
        { "newV2IncDec",    "V4 Light", false, true,  "IncDecButtons",      "V2",          false, 2 },
        { "oldV3Bar",       "V2",       false, true,  "LinearBar",          "V3",          true,  3 },
        { "oldV4TwoValue",  "V3",       false, true,  "TwoValueVertical",   "V4 Midnight", false, 0 },
        { "legacyV1Rotary", "V4 Dark",  true,  true,  "Rotary",             "V1",          true,  2 },
        { "newBarVertical", "V4 Light", false, true,  "LinearBarVertical",  "V4 Grey",     false, 3 },
        { "plainNew",       "V4 Light", false, false, nullptr,              nullptr,       false, 0 },
        { "plainOld",       "V2",       false, false, nullptr,              nullptr,       false, 0 },
    };

    juce::File fixtureFile()
    {
        return juce::File (TRESK_TEST_DATA_DIR).getChildFile ("widgets/TreskSliderRestore.fixture");
    }

    bool recording()
    {
        // Any text that is not empty switches recording on, even "0".
        return juce::SystemStats::getEnvironmentVariable ("TRESK_RECORD_FIXTURES", {}).isNotEmpty();
    }

    // Padded to eight digits so that a transparent colour keeps its alpha: 0x00ffffff reads
    // "00ffffff" and not "ffffff".
    juce::String hex (juce::Colour c) { return juce::String::toHexString ((int) c.getARGB()).paddedLeft ('0', 8); }

    // The type is written in front because toString() loses it: the number 5 and the text "5"
    // would look alike, while here they read "int:5" and "text:5". A restore that changes a
    // property's type therefore shows up.
    juce::String typed (const juce::var& v)
    {
        if (v.isBool())   return "bool:" + v.toString();
        if (v.isInt())    return "int:" + v.toString();
        if (v.isInt64())  return "int64:" + v.toString();
        if (v.isDouble()) return "double:" + juce::String ((double) v, 6);
        if (v.isString()) return "text:" + v.toString();
        if (v.isVoid())   return "void";
        return "other:" + v.toString();
    }

    juce::String rect (juce::Rectangle<int> r) { return r.toString(); }

    juce::String lookName (juce::LookAndFeel* lf, TreskSlider& widget)
    {
        // The widget's own looks are recognised by address before the casts, which would report
        // them only by their framework class.
        if (lf == &widget.getSliderLookAndFeelV2())             return "ownV2";
        if (lf == &widget.getSliderLookAndFeelV4())             return "ownV4";
        // The most derived classes are asked first. In JUCE, V4 derives from V3, V3 from V2 and V1
        // from V2, so a test for V2 placed earlier would match all of them. A null pointer fails
        // every cast and ends as "none".
        if (dynamic_cast<juce::LookAndFeel_V4*> (lf) != nullptr) return "V4";
        if (dynamic_cast<juce::LookAndFeel_V3*> (lf) != nullptr) return "V3";
        if (dynamic_cast<juce::LookAndFeel_V1*> (lf) != nullptr) return "V1";
        if (dynamic_cast<juce::LookAndFeel_V2*> (lf) != nullptr) return "V2";
        return lf == nullptr ? "none" : "other";
    }

    // The names become keys in the fixture, so a change to one or to their order makes the
    // recorded lines differ.
    const std::pair<const char*, int> sliderColourIds[] = {
        { "background", juce::Slider::backgroundColourId },
        { "thumb", juce::Slider::thumbColourId },
        { "track", juce::Slider::trackColourId },
        { "rotaryFill", juce::Slider::rotarySliderFillColourId },
        { "rotaryOutline", juce::Slider::rotarySliderOutlineColourId },
        { "textBoxText", juce::Slider::textBoxTextColourId },
        { "textBoxBackground", juce::Slider::textBoxBackgroundColourId },
        { "textBoxHighlight", juce::Slider::textBoxHighlightColourId },
        { "textBoxOutline", juce::Slider::textBoxOutlineColourId },
    };

    /** Everything a user and the rest of the program can see of a slider
        widget, one "key = value" line each. */
    juce::StringArray describeSlider (TreskSlider& widget)
    {
        // Lines are compared by position later on, so each property or child of the slider is
        // described in a fixed order and takes one line.
        juce::StringArray lines;
        auto add = [&lines] (const juce::String& key, const juce::String& value) { lines.add (key + " = " + value); };

        const auto& tree = widget.getObjectTree();
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto id = tree.getPropertyName (i);
            auto value = typed (tree.getProperty (id));

            // Layer uids are made afresh; what counts is the layer they name.
            if (id == TreskIds::componentLayerUid)
                if (auto* layer = dynamic_cast<TreskPanelCanvasLayer*> (widget.getParentComponent()))
                    if (layer->getProperty (TreskIds::uiPanelCanvasLayerUid) == tree.getProperty (id))
                        value = "uid of the holding layer";

            // The index is part of the key, as in "tree.03.uiType", so a property that moves
            // within the tree is noticed as well as one that changes.
            add ("tree." + juce::String (i).paddedLeft ('0', 2) + "." + id.toString(), value);
        }
        // Children are written as XML on a single line, since the fixture is read back line by
        // line.
        for (int i = 0; i < tree.getNumChildren(); ++i)
            add ("tree.child" + juce::String (i), tree.getChild (i).toXmlString (juce::XmlElement::TextFormat().singleLine()));

        auto& slider = *widget.getOwnedSlider();
        add ("slider.range", juce::String (slider.getMinimum(), 6) + " " + juce::String (slider.getMaximum(), 6)
                                 + " " + juce::String (slider.getInterval(), 6));
        add ("slider.value", juce::String (slider.getValue(), 6));
        add ("slider.style", juce::String ((int) slider.getSliderStyle()));
        add ("slider.textBox", juce::String ((int) slider.getTextBoxPosition()) + " " + juce::String (slider.getTextBoxWidth())
                                   + "x" + juce::String (slider.getTextBoxHeight())
                                   + (slider.isTextBoxEditable() ? " editable" : " read-only"));
        add ("slider.decimals", juce::String (slider.getNumDecimalPlacesToDisplay()));
        // Quoted so that spaces at the ends, as in " Hz", can be seen in the fixture.
        add ("slider.suffix", slider.getTextValueSuffix().quoted());
        add ("slider.text", slider.getTextFromValue (slider.getValue()).quoted());
        add ("slider.velocity", juce::String ((int) slider.getVelocityBasedMode()) + " "
                                    + juce::String (slider.getVelocitySensitivity(), 3) + " "
                                    + juce::String (slider.getVelocityThreshold()) + " "
                                    + juce::String (slider.getVelocityOffset(), 3) + " "
                                    + juce::String ((int) slider.getVelocityModeIsSwappable()));
        add ("slider.doubleClick", juce::String ((int) slider.isDoubleClickReturnEnabled()) + " "
                                       + juce::String (slider.getDoubleClickReturnValue(), 3));
        add ("slider.bounds", rect (slider.getBounds()));
        add ("slider.look", lookName (&slider.getLookAndFeel(), widget));
        add ("slider.enabled", juce::String ((int) slider.isEnabled()));

        // "set" marks a colour specified on the slider itself and "found" one that comes from its
        // look or a parent. The same colour reached in the other way counts as a difference.
        for (auto& c : sliderColourIds)
            add (juce::String ("slider.colour.") + c.first,
                 hex (slider.findColour (c.second)) + (slider.isColourSpecified (c.second) ? " set" : " found"));

        // Text boxes and buttons are numbered separately in child order, so a second value box
        // would appear as textBox1 with lines of its own.
        int labels = 0, buttons = 0;
        for (auto* child : slider.getChildren())
        {
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                const auto key = "textBox" + juce::String (labels++);
                add (key + ".bounds", rect (box->getBounds()) + (box->isVisible() ? " visible" : " hidden"));
                add (key + ".text", box->getText().quoted());
                add (key + ".font", box->getFont().toString());
                add (key + ".justification", juce::String (box->getJustificationType().getFlags()));
                add (key + ".editable", juce::String ((int) box->isEditableOnSingleClick())
                                            + juce::String ((int) box->isEditableOnDoubleClick()));
                add (key + ".colours", hex (box->findColour (juce::Label::textColourId)) + " "
                                           + hex (box->findColour (juce::Label::backgroundColourId)) + " "
                                           + hex (box->findColour (juce::Label::outlineColourId)) + " "
                                           + hex (box->findColour (juce::TextEditor::textColourId)) + " "
                                           + hex (box->findColour (juce::TextEditor::backgroundColourId)) + " "
                                           + hex (box->findColour (juce::TextEditor::outlineColourId)));
            }
            else if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                const auto key = "button" + juce::String (buttons++);
                add (key, button->getButtonText().quoted() + " " + rect (button->getBounds()) + " "
                              + hex (button->findColour (juce::TextButton::buttonColourId)) + " "
                              + hex (button->findColour (juce::TextButton::textColourOffId)));
            }
        }
        // The total also catches children that are neither labels nor buttons, which the loop
        // above leaves out.
        add ("slider.children", juce::String (slider.getNumChildComponents()));

        auto& label = widget.getNameLabel();
        add ("nameLabel", label.getText().quoted() + " " + rect (label.getBounds())
                              + (label.isVisible() ? " visible " : " hidden ")
                              + juce::String (label.getJustificationType().getFlags()) + " "
                              + hex (label.findColour (juce::Label::textColourId)));
        add ("nameLabel.font", label.getFont().toString());

        add ("widget.bounds", rect (widget.getBounds()));
        add ("widget.usable", rect (widget.getUsableRect()));
        add ("widget.look", lookName (&widget.getLookAndFeel(), widget));
        add ("widget.tooltipColours", hex (widget.findColour (juce::TooltipWindow::textColourId)) + " "
                                          + hex (widget.findColour (juce::TooltipWindow::backgroundColourId)) + " "
                                          + hex (widget.findColour (juce::TooltipWindow::outlineColourId)));

        auto& modulator = widget.getOwner();
        // Read from the modulator's properties and not from the slider, so it shows what restoring
        // the slider did to its modulator.
        add ("modulator.range", modulator.getProperty (TreskIds::modulatorMin).toString() + " "
                                    + modulator.getProperty (TreskIds::modulatorMax).toString());
        return lines;
    }

    /** A fresh slider's tree with the row's values: every slider property
        (and some of the base's) away from what a new slider has. */
    juce::ValueTree savedTreeFor (const SliderRow& row, const juce::ValueTree& fresh)
    {
        using namespace TreskIds;

        // The tree holds nothing but the type, so every other value has to come from what a new
        // slider gets in this panel.
        if (! row.full)
        {
            juce::ValueTree saved (component);
            saved.setProperty (uiType, "uiSlider", nullptr);
            return saved;
        }

        // Working on a copy leaves the caller's tree alone, and properties that are not set below
        // keep their fresh values.
        auto saved = fresh.createCopy();
        auto set = [&saved] (const juce::Identifier& id, const juce::var& v) { saved.setProperty (id, v, nullptr); };

        set (componentRectangle, "10 20 120 90");
        set (componentVisibleName, juce::String ("Saved ") + row.name);
        set (componentLabelPosition, "bottom");
        set (componentLabelHeight, "18");
        set (componentLabelColour, "ff336699");
        set (componentLabelFont, "<Sans-Serif>;15;1;0;0;0;1;0");
        set (componentLabelJustification, "centredLeft");

        // The values fit one another: with a range from -20 to 300 in steps of 5, the double-click
        // value 40 is step 12 and the spring value 150 is step 34, so neither needs rounding or
        // clipping.
        set (uiSliderMin, -20);
        set (uiSliderMax, 300);
        set (uiSliderInterval, 5);
        set (uiSliderDecimalPlaces, 2);
        set (uiSliderValueSuffix, " Hz");
        set (uiSliderSetNotificationOnlyOnRelease, true);
        set (uiSliderDoubleClickEnabled, false);
        set (uiSliderDoubleClickValue, 40);
        set (uiSliderVelocitySensitivity, 2.5);
        set (uiSliderVelocityThreshold, 4);
        set (uiSliderVelocityOffset, 0.25);
        set (uiSliderVelocityMode, true);
        set (uiSliderVelocityModeKeyTrigger, false);
        set (uiSliderSpringMode, true);
        set (uiSliderSpringValue, 150);
        set (uiSliderMouseWheelInterval, 10);
        set (uiSliderLookAndFeel, row.look);
        set (uiSliderLookAndFeelIsCustom, row.custom);
        set (uiSliderPopupBubble, true);
        set (uiSliderStyle, row.style);
        // Colours are saved with and without the leading "0x" on purpose of coverage: restoring
        // has to read both spellings.
        set (uiSliderRotaryOutlineColour, "ff102030");
        set (uiSliderRotaryFillColour, "0xff405060");
        set (uiSliderThumbColour, "ff708090");
        set (uiSliderTrackColour, "0xffa0b0c0");
        set (uiSliderIncDecButtonColour, "ffd0e0f0");
        set (uiSliderIncDecTextColour, "ff0f0e0d");
        set (uiSliderTrackCornerSize, 2);
        set (uiSliderThumbCornerSize, 6);
        set (uiSliderThumbWidth, 9);
        set (uiSliderThumbHeight, 7);
        set (uiSliderThumbFlatOnLeft, true);
        set (uiSliderThumbFlatOnRight, true);
        set (uiSliderThumbFlatOnTop, true);
        set (uiSliderThumbFlatOnBottom, true);
        set (uiSliderValuePosition, row.valuePosition);
        set (uiSliderValueWidth, 50);
        set (uiSliderValueHeight, 16);
        set (uiSliderValueTextJustification, "centredRight");
        set (uiSliderValueFont, "<Sans-Serif>;14;0;1;0;0;1;0");
        set (uiSliderValueTextColour, "ff00ff00");
        set (uiSliderValueHighlightColour, "800000ff");
        set (uiSliderValueBgColour, "0xff202020");
        set (uiSliderValueOutlineColour, "0xffeeeeee");

        // A child that is no slider property. It appears in the "tree.child" lines, so the fixture
        // shows whether restoring keeps it.
        saved.appendChild (juce::ValueTree ("savedChild").setProperty ("note", "kept", nullptr), nullptr);
        return saved;
    }

    /** The recorded fixture, by row name. */
    std::map<juce::String, juce::StringArray> readFixture()
    {
        // A missing file reads as empty text and gives an empty map, so callers check for the file
        // themselves.
        std::map<juce::String, juce::StringArray> byRow;
        juce::StringArray lines;
        lines.addLines (fixtureFile().loadFileAsString());

        juce::String current;
        for (auto& line : lines)
        {
            // A line such as "[plainNew]" starts a section, and the lines after it belong to
            // plainNew until the next header. The blank lines between sections are dropped.
            if (line.startsWith ("[") && line.endsWith ("]"))
                current = line.substring (1, line.length() - 1);
            else if (line.isNotEmpty())
                byRow[current].add (line);
        }
        return byRow;
    }
}

class TreskSliderRestoreTest : public TreskSliderTest
{
protected:
    // Called before the row's sliders are made, since new sliders and plain rows take their values
    // under the panel's current look.
    void usePanelLook (const SliderRow& row)
    {
        editor->setProperty (TreskIds::uiPanelLookAndFeel, row.panelLook);
        editor->setProperty (TreskIds::uiPanelLegacyMode, row.legacy);
    }

    /** A fresh slider's tree in the current panel. */
    juce::ValueTree freshTree()
    {
        // The slider made for this stays in the panel with its modulator; only the copy of its
        // tree is handed out, so later changes to that slider don't reach it.
        return makeSlider().getObjectTree().createCopy();
    }

    // Takes the tree of a uiSlider. Unlike makeSlider() it sets up no controller, so the modulator
    // has only what it was created with and what the restore gives it.
    TreskSlider& restoreSlider (const juce::ValueTree& saved)
    {
        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        m->replaceComponent (saved);
        modulator = m;
        return *dynamic_cast<TreskSlider*> (m->getComponent());
    }

    /** Compares with the fixture, or records it. */
    void compareOrRecord (const std::vector<std::pair<juce::String, juce::StringArray>>& described)
    {
        if (recording())
        {
            auto file = fixtureFile();
            // The sections already recorded are kept and only the described ones replaced, because
            // two tests share the file and each records its own. The map sorts by name, so the
            // order of the file does not depend on which test ran first.
            auto existing = file.existsAsFile() ? readFixture() : std::map<juce::String, juce::StringArray>();
            for (auto& d : described)
                existing[d.first] = d.second;

            juce::String text;
            for (auto& e : existing)
                text << "[" << e.first << "]\n" << e.second.joinIntoString ("\n") << "\n\n";

            ASSERT_TRUE (file.replaceWithText (text));
            // Leaves this function at once, so a recording run does not compare the rows with the
            // file it has just written.
            GTEST_SKIP() << "recorded " << file.getFullPathName();
        }

        ASSERT_TRUE (fixtureFile().existsAsFile()) << fixtureFile().getFullPathName();
        const auto fixture = readFixture();

        for (auto& d : described)
        {
            auto found = fixture.find (d.first);
            // A row without a section stops the comparison here, as there is nothing to hold it
            // against.
            ASSERT_NE (found, fixture.end()) << d.first;
            const auto& expected = found->second;

            for (int i = 0; i < juce::jmax (expected.size(), d.second.size()); ++i)
                EXPECT_EQ (d.second[i], expected[i]) << d.first << " line " << i;
        }
    }
};

// Every row restores a saved slider tree in its own panel look; what the
// widget shows and holds must equal what was recorded.
TEST_F (TreskSliderRestoreTest, ARestoredSliderEqualsTheRecordedOne)
{
    std::vector<std::pair<juce::String, juce::StringArray>> described;

    for (auto& row : sliderRows)
    {
        usePanelLook (row);
        // The fresh tree is made under the row's panel look, so the properties the row does not
        // set are those of a slider born in that panel.
        const auto saved = savedTreeFor (row, freshTree());
        // Making the fresh slider may have left something to undo. Clearing the history now means
        // that the check below sees only what the restore added.
        undo().clearUndoHistory();

        auto& widget = restoreSlider (saved);
        described.push_back ({ row.name, describeSlider (widget) });
        EXPECT_TRUE (undoHistoryIsEmpty()) << row.name;
    }

    // All rows go in one call, so a recording run reads and writes the file once.
    compareOrRecord (described);
}

// The same trees in one saved panel: restored onto the canvas, they leave
// nothing to undo and nothing to save, and equal what was recorded.
TEST_F (TreskSliderRestoreTest, ARestoredPanelOfSlidersEqualsTheRecordedOne)
{
    // The fresh trees below are made in the fixture's own panel, which is therefore given the same
    // look as the saved panel.
    usePanelLook (sliderRows[0]);

    juce::ValueTree saved (TreskIds::panel);
    saved.setProperty (TreskIds::name, "Sliders", nullptr);
    saved.setProperty (TreskIds::panelFilePath, "/p/Sliders.panel", nullptr);
    saved.setProperty (TreskIds::uiPanelEditMode, false, nullptr);
    juce::ValueTree editorTree (TreskIds::uiPanelEditor);
    editorTree.setProperty (TreskIds::uiPanelLookAndFeel, "V4 Light", nullptr);
    saved.appendChild (editorTree, nullptr);

    std::vector<juce::String> names;
    for (auto& row : sliderRows)
    {
        // A saved panel has a single look, so only the rows recorded under "V4 Light" without
        // legacy mode can be put into it.
        if (juce::String (row.panelLook) != "V4 Light" || row.legacy)
            continue;

        juce::ValueTree m (TreskIds::modulator);
        m.setProperty (TreskIds::name, row.name, nullptr);
        m.setProperty (TreskIds::modulatorValue, 12, nullptr);
        m.appendChild (savedTreeFor (row, freshTree()), nullptr);
        saved.appendChild (m, nullptr);
        names.push_back (row.name);
    }
    // Guards the filter above: should the table change so that few rows pass, the test fails
    // instead of comparing next to nothing. Four rows pass at present.
    ASSERT_GE (names.size(), 3u);

    auto& p = makePanel ("Fresh");
    // The result is an error text, and an empty one means the panel was restored.
    ASSERT_EQ (p.restoreState (saved), "");
    adoptEditor (p);
    p.initAfterLoad (true);

    // Checked before the widgets are looked at, so that only the restore and the initialisation
    // after it can have caused an undo step or an unsaved change.
    EXPECT_FALSE (p.getUndoManager()->canUndo());
    EXPECT_FALSE (p.hasUnsavedChanges());

    std::vector<std::pair<juce::String, juce::StringArray>> described;
    for (auto& name : names)
    {
        auto* widget = dynamic_cast<TreskSlider*> (p.getModulatorByName (name)->getComponent());
        ASSERT_NE (widget, nullptr) << name;
        // A parent shows that the widget was placed on the canvas and not merely created by its
        // modulator.
        EXPECT_NE (widget->getParentComponent(), nullptr) << name;
        // The prefix keeps these sections apart from those the test above records under the plain
        // row names in the same file.
        described.push_back ({ "panel." + name, describeSlider (*widget) });
    }

    compareOrRecord (described);
}

namespace
{
    /** Counts the value boxes a slider shows: every label child not seen
        before counts once. */
    struct TextBoxCounter : public juce::ComponentListener
    {
        // Looks at the children once on construction, so a box that was already there is counted
        // as well. The slider must outlive the counter, whose destructor unregisters from it.
        explicit TextBoxCounter (juce::Component& s) : slider (s)
        {
            slider.addComponentListener (this);
            componentChildrenChanged (slider);
        }

        ~TextBoxCounter() override { slider.removeComponentListener (this); }

        // Called after any change to the children. The mark is kept on the label itself, so a box
        // is counted once however often this runs, and a new box is counted even if it is created
        // at the address of a deleted one.
        void componentChildrenChanged (juce::Component& component) override
        {
            static const juce::Identifier counted ("countedTextBox");

            for (auto* child : component.getChildren())
            {
                if (dynamic_cast<juce::Label*> (child) != nullptr && ! child->getProperties().contains (counted))
                {
                    child->getProperties().set (counted, true);
                    ++made;
                }
            }
        }

        // Gives the first label among the children, or null when the slider has no value box. It
        // is searched for on each call because a rebuilt box is a different object.
        juce::Label* current() const
        {
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;
            return nullptr;
        }

        juce::Component& slider;
        // Only goes up: a box that is replaced stays counted, so the tests expect 1 after the
        // restore and 2 after one rebuild.
        int made = 0;
    };
}

// A slider made and restored from a saved tree builds its value box once;
// a new value-text colour reaches that box without a new one, while a new
// value font (which the box is built with) builds one again.
TEST_F (TreskSliderRestoreTest, ARestoredSliderBuildsItsTextBoxOnce)
{
    for (auto& row : sliderRows)
    {
        // A full row at position 0 saves a slider without a value box, which is oldV4TwoValue
        // only. Plain rows also have 0 in the table, but it is not saved and they do show a box.
        if (row.full && row.valuePosition == 0)
            continue;

        usePanelLook (row);
        const auto saved = savedTreeFor (row, freshTree());

        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        // The component is made and handed over in separate steps, and not with
        // replaceComponent(), so that the counter can be attached between creation and restore.
        auto made = TreskComponentFactory::createComponent (TreskIds::uiSlider, *m);
        auto* widget = dynamic_cast<TreskSlider*> (made.get());
        ASSERT_NE (widget, nullptr) << row.name;
        // The modulator now owns the component. The raw pointer taken before the move stays good,
        // because only the ownership has changed hands.
        m->setComponent (std::move (made));

        TextBoxCounter boxes (*widget->getOwnedSlider());
        EXPECT_EQ (boxes.made, 0) << row.name << ": built before the restore";

        widget->restoreState (saved);
        EXPECT_EQ (boxes.made, 1) << row.name;
        ASSERT_NE (boxes.current(), nullptr) << row.name;

        widget->setProperty (TreskIds::uiSliderValueTextColour, "ff123456");
        EXPECT_EQ (boxes.made, 1) << row.name;
        EXPECT_EQ (boxes.current()->findColour (juce::Label::textColourId).getARGB(), 0xff123456u) << row.name;
        // The box carries the text colour twice, once for the label and once for the editor it
        // opens, and both have to follow the property.
        EXPECT_EQ (boxes.current()->findColour (juce::TextEditor::textColourId).getARGB(), 0xff123456u) << row.name;

        widget->setProperty (TreskIds::uiSliderValueBgColour, "ff654321");
        EXPECT_EQ (boxes.made, 1) << row.name;
        // For this slider type only the horizontal bar makes the editor's background see-through,
        // at 0.7; the vertical bar of newBarVertical is expected to be opaque.
        const bool bar = widget->getOwnedSlider()->getSliderStyle() == juce::Slider::LinearBar;
        EXPECT_EQ (boxes.current()->findColour (juce::TextEditor::backgroundColourId),
                   juce::Colour (0xff654321).withAlpha (bar ? 0.7f : 1.0f)) << row.name;

        widget->setProperty (TreskIds::uiSliderValueFont, "<Sans-Serif>;20;0;0;0;0;1;0");
        // The count is a total: one box from the restore and one for the new font.
        EXPECT_EQ (boxes.made, 2) << row.name;
        EXPECT_FLOAT_EQ (boxes.current()->getFont().getHeight(), 20.0f) << row.name;
    }
}

//==============================================================================
namespace
{
    /** One saved widget of another slider type and what a new value font
        does to its value box. */
    struct TypeRow
    {
        // Used in failure messages, and also to pick out the one row whose label colour is treated
        // differently below.
        const char* name;
        juce::Identifier type;
        const char* panelLook;
        std::vector<std::pair<juce::Identifier, juce::var>> saved;
        bool fontRebuildsTheBox;     // under "Default" the fixed slider keeps the box of its inherited look
    };

    /** The slider tests of the fixed, image and fixed image types. */
    class TreskSliderTypesRestoreTest : public TreskSliderRestoreTest
    {
    };
}

// The three other slider types made and restored from saved trees build
// their value box once as well, and take new value colours in place.
TEST_F (TreskSliderTypesRestoreTest, ARestoredSliderBuildsItsTextBoxOnce)
{
    using namespace TreskIds;
    // Hides the table of the same name above. Three rows are fixed sliders, of which the two that
    // inherit their look expect to keep their box when the font changes; the rest expect a second
    // one.
    const TypeRow sliderRows[] = {
        { "fixedInheritedLook", uiFixedSlider, "V4 Light",
          { { uiFixedSliderContent, "A\nB\nC" }, { uiSliderLookAndFeel, "V4 Dark" }, { uiSliderValueSuffix, " x" } }, false },
        { "fixedInheritedBar", uiFixedSlider, "V4 Light",
          { { uiFixedSliderContent, "A\nB" }, { uiSliderStyle, "LinearBar" }, { uiSliderLookAndFeel, "V4 Grey" } }, false },
        { "fixedOwnV2", uiFixedSlider, "V2",
          { { uiFixedSliderContent, "A\nB\nC" }, { uiSliderValuePosition, 1 }, { uiSliderStyle, "IncDecButtons" } }, true },
        { "image", uiImageSlider, "V4 Light",
          { { uiSliderMax, 300 }, { uiSliderValuePosition, 2 }, { uiSliderStyle, "LinearHorizontal" },
            { uiSliderValueSuffix, " Hz" } }, true },
        { "imageBar", uiImageSlider, "V3",
          { { uiSliderStyle, "LinearBar" }, { uiSliderLookAndFeel, "V4 Midnight" } }, true },
        { "fixedImage", uiFixedImageSlider, "V4 Light",
          { { uiFixedSliderContent, "A\nB\nC\nD" }, { uiSliderValuePosition, 3 }, { uiSliderDecimalPlaces, 2 } }, true },
    };

    for (auto& row : sliderRows)
    {
        editor->setProperty (uiPanelLookAndFeel, row.panelLook);
        // The fixture's set-up unregisters uiSlider only, so each row does the same for its own
        // type before the factory is asked for it.
        TreskComponentFactory::unregisterType (row.type);

        juce::ValueTree saved (component);
        saved.setProperty (uiType, row.type.toString(), nullptr);
        for (auto& p : row.saved)
            saved.setProperty (p.first, p.second, nullptr);

        auto* m = panel->createNewModulator (row.type);
        auto made = TreskComponentFactory::createComponent (row.type, *m);
        auto* widget = made.get();
        // The rows make widgets of different classes, so the factory's type name is compared where
        // the test above casts to TreskSlider.
        ASSERT_EQ (TreskComponentFactory::getComponentTypeName (widget), row.type) << row.name;
        m->setComponent (std::move (made));

        auto* slider = &ownedSliderOf (*widget);

        TextBoxCounter boxes (*slider);
        EXPECT_EQ (boxes.made, 0) << row.name << ": built before the restore";

        widget->restoreState (saved);
        EXPECT_EQ (boxes.made, 1) << row.name;
        ASSERT_NE (boxes.current(), nullptr) << row.name;

        widget->setProperty (uiSliderValueTextColour, "ff123456");
        EXPECT_EQ (boxes.made, 1) << row.name;
        EXPECT_EQ (boxes.current()->findColour (juce::TextEditor::textColourId).getARGB(), 0xff123456u) << row.name;
        // In this row the label's text colour is not expected to be the property's; only the
        // editor's is. The comparison with a freshly built box further down still covers the
        // label.
        const bool greyBar = juce::String (row.name) == "fixedInheritedBar";
        if (! greyBar)
            EXPECT_EQ (boxes.current()->findColour (juce::Label::textColourId).getARGB(), 0xff123456u) << row.name;

        widget->setProperty (uiSliderValueBgColour, "ff654321");
        EXPECT_EQ (boxes.made, 1) << row.name;
        const auto style = slider->getSliderStyle();
        // Both bar styles count here, while the uiSlider test above expects the see-through editor
        // for the horizontal one alone.
        const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
        EXPECT_EQ (boxes.current()->findColour (juce::TextEditor::backgroundColourId),
                   juce::Colour (0xff654321).withAlpha (bar ? 0.7f : 1.0f)) << row.name;

        // In place, the box holds what a box built now would hold.
        const auto inPlace = boxes.current();
        const int colourIds[] = { juce::Label::textColourId, juce::Label::backgroundColourId,
                                  juce::Label::outlineColourId, juce::TextEditor::textColourId,
                                  juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId };
        std::vector<juce::uint32> kept;
        // The colours are copied out before the second box is built, so what is compared is the
        // state that the property changes left behind.
        for (int id : colourIds)
            kept.push_back (inPlace->findColour (id).getARGB());
        // The look hands over a new label that the caller owns. It is not added to the slider, so
        // the counter does not see it and it goes at the end of the round.
        std::unique_ptr<juce::Label> fresh (slider->getLookAndFeel().createSliderTextBox (*slider));
        size_t i = 0;
        for (int id : colourIds)
            EXPECT_EQ (kept[i++], fresh->findColour (id).getARGB()) << row.name << " colour " << juce::String::toHexString (id);

        widget->setProperty (uiSliderValueFont, "<Sans-Serif>;20;0;0;0;0;1;0");
        // A row that keeps its box stays at the 1 from the restore; a rebuild brings the total to
        // 2. The new height is checked only for rows that rebuild, as only their box was made with
        // the new font.
        EXPECT_EQ (boxes.made, row.fontRebuildsTheBox ? 2 : 1) << row.name;
        if (row.fontRebuildsTheBox)
            EXPECT_FLOAT_EQ (boxes.current()->getFont().getHeight(), 20.0f) << row.name;
    }
}
