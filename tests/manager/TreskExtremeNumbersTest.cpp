// Numbers at and beyond the ends of their types in the properties of a
// panel, its editor, its modulators and their widgets: in panel files opened
// as a user opens them, and set on a running panel as a script or the
// property panel sets them. Each is read as the property's default.
#include "TreskManagerFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "modulators/TreskPanelMIDISnapshot.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskSlider.h"

namespace
{
    // A NaN is unequal to every number, itself included. The tests therefore compare states as
    // texts and recognise this value with std::isnan, not with ==.
    const double quietNaN = std::numeric_limits<double>::quiet_NaN();
    // 2147483647 still fits an int, so the rows with it get through a conversion to int and reach
    // the limits of the property itself. 1e300 and NaN have no int value at all, and C++ leaves a
    // plain cast of them undefined.
    constexpr int largestInt = std::numeric_limits<int>::max();

    /** Which tree of the panel a property belongs to. */
    enum class Owner { panel, editor, modulator, knob, fader, box, method };

    // One assignment to one tree of the panel. savedPanel applies a list of these in order, so of
    // two settings for the same property the later one wins.
    struct Setting
    {
        Owner owner;
        juce::Identifier id;
        // The var keeps the type it is given, so the same number as a text, an int or a double
        // makes a different case. The first two rows of the table write 10^8 once as a text and
        // once as a double.
        juce::var value;
    };

    /** A property with a number its reader cannot take, and the value it is
        read as; context holds what the property needs to take effect. */
    struct ExtremeRow
    {
        const char* what;
        Setting extreme;
        // Written into the reference panel as an explicit value. A row therefore says that the
        // extreme number acts like this value, not merely like a missing property.
        juce::var byDefault;
        // Goes into both panels of a comparison, ahead of the tested property, so the two trees
        // differ in that one property only. The shadow and glow rows need it: a radius shows in
        // the picture only when an effect is chosen.
        std::vector<Setting> context = {};
    };

    /** Made on first use: the identifiers exist only once the program's statics do. */
    const std::vector<ExtremeRow>& extremeRows()
    {
        // The last value of a row is not always one fixed default. In a list each item is judged
        // alone, so "99999999999:1e300:7" reads as "-1:-1:7" and keeps its 7. The two colour rows
        // at the end expect a number to act like its own text, whatever colour that text gives.
        static const std::vector<ExtremeRow> table {
            { "decimal places 10^8",            { Owner::knob, TreskIds::uiSliderDecimalPlaces, "100000000" }, 0 },
            { "decimal places 10^8, a number",  { Owner::knob, TreskIds::uiSliderDecimalPlaces, 1.0e8 }, 0 },
            { "decimal places below 0",         { Owner::knob, TreskIds::uiSliderDecimalPlaces, -7 }, 0 },
            { "value decimal places 10^8",      { Owner::knob, TreskIds::componentValueDecimalPlaces, "100000000" }, 0 },
            { "snap size 2^31-1",               { Owner::knob, TreskIds::componentSnapSize, largestInt }, 0 },
            { "mouse cursor 2^31-1",            { Owner::knob, TreskIds::componentMouseCursor, largestInt }, 2 },
            { "mouse cursor NaN",               { Owner::knob, TreskIds::componentMouseCursor, quietNaN }, 2 },
            { "text box position 2^31-1",       { Owner::knob, TreskIds::uiSliderValuePosition, largestInt }, 4 },
            { "text box position 1e300",        { Owner::knob, TreskIds::uiSliderValuePosition, 1.0e300 }, 4 },
            { "text box width 2^31-1",          { Owner::knob, TreskIds::uiSliderValueWidth, largestInt }, 64 },
            { "text box height 1e300",          { Owner::knob, TreskIds::uiSliderValueHeight, 1.0e300 }, 12 },
            { "range maximum 1e300",            { Owner::knob, TreskIds::uiSliderMax, 1.0e300 }, 127 },
            { "range minimum NaN",              { Owner::knob, TreskIds::uiSliderMin, quietNaN }, 0 },
            { "range interval NaN",             { Owner::knob, TreskIds::uiSliderInterval, quietNaN }, 1 },
            { "value 1e300",                    { Owner::modulator, TreskIds::modulatorValue, 1.0e300 }, 0 },
            { "value NaN",                      { Owner::modulator, TreskIds::modulatorValue, quietNaN }, 0 },
            { "spring value NaN",               { Owner::knob, TreskIds::uiSliderSpringValue, quietNaN }, 0 },
            { "double-click value NaN",         { Owner::knob, TreskIds::uiSliderDoubleClickValue, quietNaN }, 0 },
            { "velocity threshold 1e300",       { Owner::knob, TreskIds::uiSliderVelocityThreshold, 1.0e300 }, 1 },
            { "velocity sensitivity NaN",       { Owner::knob, TreskIds::uiSliderVelocitySensitivity, quietNaN }, 1.0 },
            { "wheel interval NaN",             { Owner::knob, TreskIds::uiSliderMouseWheelInterval, quietNaN }, 1 },
            { "radio group 1e300",              { Owner::knob, TreskIds::componentRadioGroupId, 1.0e300 }, 0 },
            { "label width 2^31-1",             { Owner::knob, TreskIds::componentLabelWidth, largestInt }, 0 },
            { "label height 1e300",             { Owner::knob, TreskIds::componentLabelHeight, "1e300" }, "14" },
            { "shadow radius 1e300",            { Owner::knob, TreskIds::componentEffectRadius, 1.0e300 }, 1,
                                                { { Owner::knob, TreskIds::componentEffect, "Shadow" } } },
            { "shadow radius 2^31-1",           { Owner::knob, TreskIds::componentEffectRadius, largestInt }, 1,
                                                { { Owner::knob, TreskIds::componentEffect, "Shadow" } } },
            { "shadow offset 2^31-1",           { Owner::knob, TreskIds::componentEffectOffsetX, largestInt }, 0,
                                                { { Owner::knob, TreskIds::componentEffect, "Shadow" } } },
            { "glow radius NaN",                { Owner::knob, TreskIds::componentEffectRadius, quietNaN }, 1,
                                                { { Owner::knob, TreskIds::componentEffect, "Glow" } } },
            { "track corner 1e300",             { Owner::fader, TreskIds::uiSliderTrackCornerSize, 1.0e300 }, 5 },
            { "thumb width 1e300",              { Owner::fader, TreskIds::uiSliderThumbWidth, 1.0e300 }, 0 },
            { "thumb corner NaN",               { Owner::fader, TreskIds::uiSliderThumbCornerSize, quietNaN }, 3 },
            { "group gradient type 1e300",      { Owner::box, TreskIds::uiGroupBackgroundGradientType, 1.0e300 }, 0 },
            { "group outline gradient 2^31-1",  { Owner::box, TreskIds::uiGroupOutlineGradientType, largestInt }, 0 },
            { "canvas gradient type 1e300",     { Owner::editor, TreskIds::uiPanelBackgroundGradientType, 1.0e300 }, 0,
                                                { { Owner::editor, TreskIds::uiPanelBackgroundColour1, "ff204080" } } },
            { "canvas grid 2^31-1",             { Owner::editor, TreskIds::uiPanelSnapSize, largestInt }, 8 },
            { "canvas zoom NaN",                { Owner::editor, TreskIds::uiPanelZoom, quietNaN }, 1.0 },
            { "output channel 1e300",           { Owner::panel, TreskIds::panelMidiOutputChannelDevice, 1.0e300 }, 1 },
            { "input channel NaN",              { Owner::panel, TreskIds::panelMidiInputChannelDevice, quietNaN }, 1 },
            { "global delay NaN",               { Owner::panel, TreskIds::panelMidiGlobalDelay, quietNaN }, 0 },
            { "snapshot delay 1e300",           { Owner::panel, TreskIds::panelMidiSnapshotDelay, 1.0e300 }, 10 },
            { "program 1e300",                  { Owner::panel, TreskIds::panelMidiProgram, 1.0e300 }, 0 },
            { "version 1e300",                  { Owner::panel, TreskIds::panelVersionMajor, 1.0e300 }, 1 },
            { "message time 1e300",             { Owner::panel, TreskIds::panelMessageTime, 1.0e300 }, 2000 },
            { "global variable 1e300",          { Owner::modulator, TreskIds::modulatorGlobalVariable, 1.0e300 }, -1 },
            { "globals beyond the int range",   { Owner::panel, TreskIds::panelGlobalVariables, "99999999999:1e300:7" },
                                                "-1:-1:7" },
            { "method source 1e300",            { Owner::method, TreskIds::luaMethodSource, 1.0e300 }, 0 },
            { "thumb colour NaN",               { Owner::fader, TreskIds::uiSliderThumbColour, quietNaN }, "nan" },
            { "label colour 1e300",             { Owner::knob, TreskIds::componentLabelColour, 1.0e300 },
                                                juce::var (1.0e300).toString() },
        };

        return table;
    }

    /** The tree written to a file: XML holds texts only. */
    juce::ValueTree asTexts (const juce::ValueTree& tree)
    {
        // The copy is deep, so the caller's tree keeps its typed values and can still be written
        // in the binary form.
        auto copy = tree.createCopy();
        for (int i = 0; i < copy.getNumProperties(); ++i)
        {
            const auto id = copy.getPropertyName (i);
            // Replacing the value of an existing property changes neither its index nor the number
            // of properties, so the loop by index reaches each one once.
            copy.setProperty (id, TreskNumbers::toText (copy.getProperty (id)), nullptr);
        }

        for (int i = 0; i < copy.getNumChildren(); ++i)
        {
            auto child = copy.getChild (i);
            // The recursion returns a new tree, so the old child has to be exchanged for it.
            // Taking out at i and putting in at i keeps the count and the order of the children,
            // and the local handle keeps the removed child alive until it has been converted.
            copy.removeChild (i, nullptr);
            copy.addChild (asTexts (child), i, nullptr);
        }

        return copy;
    }

    juce::String numberText (double v) { return TreskNumbers::toText (v); }
}

// The tests write down no expected state. savedPanel builds a tree, open loads it through the
// manager, stateOf records a picture and a list of texts, and two such records must be equal. A
// change to how widgets look needs no change here as long as the default and the extreme number
// change alike.
class TreskExtremeNumbersTest : public TreskManagerTest
{
protected:
    void SetUp() override
    {
        TreskManagerTest::SetUp();
        // Set before a test opens its first panel, so the reference panel and the panel under test
        // are laid out in the same area and their pictures can be compared.
        documents().setSize (800, 600);
    }

    /** A saved panel: a knob, a fader drawn by the old look and a group. */
    static juce::ValueTree savedPanel (const std::vector<Setting>& settings)
    {
        // Builds a new tree at each call. A tree can have only one parent, so one component tree
        // could not serve two modulators.
        auto widget = [] (const char* type, const char* bounds)
        {
            juce::ValueTree w (TreskIds::component);
            w.setProperty (TreskIds::uiType, type, nullptr);
            w.setProperty (TreskIds::componentRectangle, bounds, nullptr);
            return w;
        };

        auto modulator = [] (const char* name, juce::ValueTree component, int controller)
        {
            juce::ValueTree midi (TreskIds::midi);
            midi.setProperty (TreskIds::midiMessageType, 0, nullptr);
            midi.setProperty (TreskIds::midiMessageTreskNumber, controller, nullptr);

            juce::ValueTree m (TreskIds::modulator);
            // The name is the key by which treeIn, liveTree, sliderOf and stateOf find a modulator
            // again. Renaming one here means changing it in all of them.
            m.setProperty (TreskIds::name, name, nullptr);
            m.appendChild (midi, nullptr);
            m.appendChild (component, nullptr);
            return m;
        };

        // Built ahead of the others because it needs two more properties. The rows about track
        // corners and about the width, corners and colour of the thumb write to this widget.
        auto fader = widget ("uiSlider", "130 10 120 60");
        fader.setProperty (TreskIds::uiSliderStyle, "LinearHorizontal", nullptr);
        fader.setProperty (TreskIds::uiSliderLookAndFeel, "V2", nullptr);

        juce::ValueTree editor (TreskIds::uiPanelEditor);
        // The rectangles are x, y, width and height. The knob covers x from 10 to 120, the fader
        // 130 to 250 and the box 260 to 370, so the three lie side by side inside 380 x 150 and
        // none hides another in the picture.
        editor.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 380 150", nullptr);
        editor.setProperty (TreskIds::uiPanelEditMode, true, nullptr);

        juce::ValueTree panel (TreskIds::panel);
        panel.setProperty (TreskIds::name, "Numbers", nullptr);
        panel.appendChild (editor, nullptr);
        panel.appendChild (modulator ("Knob", widget ("uiSlider", "10 10 110 130"), 1), nullptr);
        panel.appendChild (modulator ("Fader", fader, 2), nullptr);
        panel.appendChild (modulator ("Box", widget ("uiGroup", "260 10 110 130"), 3), nullptr);

        juce::ValueTree method (TreskIds::luaMethod);
        method.setProperty (TreskIds::luaMethodName, "shown", nullptr);
        method.setProperty (TreskIds::luaMethodCode, "function shown() end", nullptr);
        // 0 is the default of the "method source 1e300" row, which overwrites it. stateOf then
        // reports whether the method is valid and which code it holds.
        method.setProperty (TreskIds::luaMethodSource, 0, nullptr);
        juce::ValueTree methods (TreskIds::luaManagerMethods);
        methods.appendChild (method, nullptr);
        juce::ValueTree lua (TreskIds::luaManager);
        lua.appendChild (methods, nullptr);
        panel.appendChild (lua, nullptr);

        // Applied after the whole panel is built, so a setting can replace a value given above,
        // and each tree that treeIn looks for already exists.
        for (const auto& s : settings)
        {
            // A ValueTree is a handle to shared data, so setting a property through this local
            // variable changes the panel being built.
            auto tree = treeIn (panel, s.owner);
            tree.setProperty (s.id, s.value, nullptr);
        }

        return panel;
    }

    static juce::ValueTree treeIn (const juce::ValueTree& panel, Owner owner)
    {
        const auto modulatorNamed = [&panel] (const char* name)
        {
            // The editor and the Lua manager are children too, but they carry no name. Their
            // missing property gives an empty text, which matches none of the names asked for.
            for (const auto& child : panel)
                if (child.getProperty (TreskIds::name).toString() == name)
                    return child;
            return juce::ValueTree();
        };

        // There is no default label, so a compiler can warn when a new Owner has no case. The
        // return below the switch is for a value outside the enum. The switch in liveTree has the
        // same form, and a new Owner needs a case in both.
        switch (owner)
        {
            case Owner::panel:     return panel;
            case Owner::editor:    return panel.getChildWithName (TreskIds::uiPanelEditor);
            case Owner::modulator: return modulatorNamed ("Knob");
            case Owner::knob:      return modulatorNamed ("Knob").getChildWithName (TreskIds::component);
            case Owner::fader:     return modulatorNamed ("Fader").getChildWithName (TreskIds::component);
            case Owner::box:       return modulatorNamed ("Box").getChildWithName (TreskIds::component);
            case Owner::method:    return panel.getChildWithName (TreskIds::luaManager)
                                           .getChildWithName (TreskIds::luaManagerMethods).getChild (0);
        }

        return {};
    }

    /** The same tree in the running panel. */
    static juce::ValueTree liveTree (TreskPanel& panel, Owner owner)
    {
        // Takes only a panel made from savedPanel: both modulators are looked up and dereferenced
        // before the switch, whichever owner is asked for. The trees it returns belong to the
        // running objects, so a property set on one changes the panel and not a copy.
        auto& knob = *panel.getModulatorByName ("Knob");
        auto& fader = *panel.getModulatorByName ("Fader");

        switch (owner)
        {
            case Owner::panel:     return panel.getObjectTree();
            case Owner::editor:    return panel.getEditor (true)->getObjectTree();
            case Owner::modulator: return knob.getObjectTree();
            case Owner::knob:      return knob.getComponent()->getObjectTree();
            case Owner::fader:     return fader.getComponent()->getObjectTree();
            case Owner::box:       return panel.getModulatorByName ("Box")->getComponent()->getObjectTree();
            case Owner::method:    return methodOf (panel)->getMethodTree();
        }

        return {};
    }

    // Finds the method by the name savedPanel gives it. stateOf allows for a null result and
    // writes "none", while liveTree relies on the method being there.
    static TreskLuaMethod* methodOf (TreskPanel& panel)
    {
        return panel.getLuaManager()->getMethodManager().getMethod ("shown");
    }

    // The extension of the file name picks the form. "panel" gets XML made from asTexts, so each
    // value arrives as a text; another extension gets the binary tree, in which an int or a double
    // keeps its type. Returns null when the manager has no more panels than before.
    TreskPanel* open (const juce::ValueTree& saved, const juce::String& fileName)
    {
        const auto file = home.getChildFile (fileName);

        // The whole extension is compared, so "default.bpanel" does not count as "panel" although
        // it ends in the same letters.
        if (file.hasFileExtension ("panel"))
        {
            EXPECT_TRUE (file.replaceWithText (asTexts (saved).toXmlString()));
        }
        else
        {
            juce::MemoryOutputStream out;
            saved.writeToStream (out);
            EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        }

        const int before = manager->getNumPanels();
        manager->openPanelFromFile (file);
        // The condition is never true, so the pump runs to its limit and messages posted while
        // opening can be handled before the panels are counted.
        pumpUntil ([] { return false; }, 20);

        return manager->getNumPanels() > before ? manager->getPanel (manager->getNumPanels() - 1) : nullptr;
    }

    // The panel must not be used after this call. The record from stateOf stays usable, because
    // its picture and texts do not refer back to the panel.
    void close (TreskPanel& panel)
    {
        manager->removePanel (panel.getEditor (false));
    }

    // The cast is to a reference, so a component that is not a TreskSlider throws std::bad_cast
    // instead of giving null. "Box" is a group and cannot be passed here.
    static juce::Slider& sliderOf (TreskPanel& panel, const char* name)
    {
        return *dynamic_cast<TreskSlider&> (*panel.getModulatorByName (name)->getComponent()).getOwnedSlider();
    }

    /** What the panel shows and does: the canvas painted, and what each
        property sets in the framework and in the panel. */
    static std::pair<juce::Image, juce::StringArray> stateOf (TreskPanel& panel)
    {
        juce::StringArray state;
        auto add = [&state] (const char* name, const juce::String& value) { state.add (juce::String (name) + "=" + value); };

        // The box has no slider and is left out. The rows about its gradients are judged by the
        // picture alone.
        for (auto* name : { "Knob", "Fader" })
        {
            auto& modulator = *panel.getModulatorByName (name);
            auto& widget = *modulator.getComponent();
            auto& slider = sliderOf (panel, name);

            add ("range", numberText (slider.getMinimum()) + " " + numberText (slider.getMaximum()) + " "
                              + numberText (slider.getInterval()));
            // The value is read from the framework's slider and from the modulator, so the two
            // must each agree with the reference panel.
            add ("value", numberText (slider.getValue()) + " " + numberText (modulator.getModulatorValue()));
            add ("modulator range", numberText (modulator.getMinModulatorValue()) + " "
                                        + numberText (modulator.getMaxModulatorValue()));
            add ("decimals", juce::String (slider.getNumDecimalPlacesToDisplay()));
            // 2.5 needs one decimal place, so its text depends on the number of decimals in use.
            // It is formatted by the slider and by the widget, which shows both ways of writing a
            // value.
            add ("text", slider.getTextFromValue (2.5) + " " + widget.getTextForValue (2.5));
            add ("text box", juce::String ((int) slider.getTextBoxPosition()) + " " + juce::String (slider.getTextBoxWidth())
                                 + " " + juce::String (slider.getTextBoxHeight()));
            add ("double-click value", numberText (slider.getDoubleClickReturnValue()));
            add ("bounds", widget.getBounds().toString());
            // A cursor can be compared but has no text form, so the record holds only whether it
            // is the normal one, as 1 or 0.
            add ("normal cursor", juce::String ((int) (widget.getMouseCursor() == juce::MouseCursor::NormalCursor)));
            add ("radio group", juce::String (widget.getRadioGroupId()));
            add ("global variable", juce::String ((int) modulator.getProcessor().isLinkedToGlobal()));

            auto* message = modulator.getMidiMessage (0);
            add ("message", message->toString() + " " + juce::String (message->getChannel()) + " "
                                + juce::String (message->getNumber()));
        }

        // All five kinds are recorded, not only those a row sets, so a number that changed a
        // neighbouring channel would show as well.
        for (int kind = 0; kind < 5; ++kind)
            add ("channel", juce::String (panel.getMidiChannel (kind)));

        add ("global delay", numberText (panel.getGlobalMidiDelay()));
        add ("snapshot delay", juce::String (panel.getMidiSnapshot().getDelay()));
        add ("version", panel.getVersionString (false, false, "."));

        // Three indices cover the three items of the row "99999999999:1e300:7".
        for (int i = 0; i < 3; ++i)
            add ("global", juce::String (panel.getGlobalVariable (i)));

        auto* method = methodOf (panel);
        add ("method", method == nullptr ? "none" : juce::String ((int) method->isValid()) + " "
                                                        + method->getMethodTree().getProperty (TreskIds::luaMethodCode).toString());

        auto* canvas = panel.getEditor (false)->getCanvas();
        // The picture covers the canvas's own bounds at a scale of 1, so a canvas of another size
        // gives a picture of another size, which samePixels reports before it looks at a pixel.
        return { canvas->createComponentSnapshot (canvas->getLocalBounds(), true, 1.0f), state };
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Has to come first: the loops take their limits from a, and equal bounds make each of
        // those positions valid in b too.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** Turns the wheel over the knob once, refreshes its text box and shows
        a notice: the steps that read the interval, the decimals and the
        notice time. */
    static void useKnob (TreskPanel& panel)
    {
        panel.getEditor (false)->notify ("Numbers", 0);

        auto& slider = sliderOf (panel, "Knob");
        // Starts away from both ends of the default range of 0 to 127, so a wheel step has room in
        // either direction. No notification is sent, so listeners hear nothing of this
        // preparation.
        slider.setValue (10.0, juce::dontSendNotification);

        // The braces set the remaining fields to zero or false, which leaves a plain vertical
        // turn.
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &slider, &slider, now, {}, now, 1, false);
        // The event goes straight to the slider and not through the desktop, so no real mouse
        // pointer has to be over the widget.
        slider.mouseWheelMove (e, wheel);
        pumpUntil ([] { return false; }, 10);
        slider.updateText();
    }
};

TEST_F (TreskExtremeNumbersTest, PanelFilesWithExtremeNumbersOpenWithTheDefaults)
{
    // The first form brings each value as a text and the second brings numbers as numbers, so both
    // ways of reading a property are tried for each row.
    for (auto* extension : { "panel", "bpanel" })
    {
        for (const auto& row : extremeRows())
        {
            SCOPED_TRACE (juce::String (row.what) + " in a ." + extension);

            auto withDefault = row.context;
            withDefault.push_back ({ row.extreme.owner, row.extreme.id, row.byDefault });
            auto withExtreme = row.context;
            withExtreme.push_back (row.extreme);

            auto* expected = open (savedPanel (withDefault), juce::String ("default.") + extension);
            ASSERT_NE (expected, nullptr);
            // Recorded before close, since the record needs a living panel.
            const auto wanted = stateOf (*expected);
            close (*expected);

            auto* panel = open (savedPanel (withExtreme), juce::String ("extreme.") + extension);
            ASSERT_NE (panel, nullptr);
            // Taken before useKnob, which moves the value of the knob and would make the record
            // differ from the reference.
            const auto got = stateOf (*panel);

            // Joined into one text, a mismatch prints the complete "name=value" lines of both
            // panels and not just that two lists differ.
            EXPECT_EQ (got.second.joinIntoString ("\n"), wanted.second.joinIntoString ("\n"));
            EXPECT_TRUE (samePixels (got.first, wanted.first));

            useKnob (*panel);
            // A step worked out from a NaN interval would leave NaN in the slider. isfinite is
            // false for NaN and for both infinities.
            EXPECT_TRUE (std::isfinite (sliderOf (*panel, "Knob").getValue()));
            close (*panel);
        }
    }
}

// One panel serves as its own reference here: it opens with the default, is recorded, gets the
// extreme number while running and must then give the same record.
TEST_F (TreskExtremeNumbersTest, ExtremeNumbersSetOnARunningPanelReadAsTheDefaults)
{
    for (const auto& row : extremeRows())
    {
        SCOPED_TRACE (row.what);

        auto withDefault = row.context;
        withDefault.push_back ({ row.extreme.owner, row.extreme.id, row.byDefault });

        auto* panel = open (savedPanel (withDefault), "running.bpanel");
        ASSERT_NE (panel, nullptr);
        const auto wanted = stateOf (*panel);

        // The property panel's rows and a script's setProperty both end in
        // the tree. No road stores a NaN as a number (scripts get an error,
        // files give its text), so it comes as its text.
        const auto& v = row.extreme.value;
        // The type is asked first, so the rows that hold a text or an int are passed on as they
        // are and never reach isnan.
        const bool nan = v.isDouble() && std::isnan ((double) v);
        liveTree (*panel, row.extreme.owner).setProperty (row.extreme.id, nan ? juce::var ("nan") : v, nullptr);
        const auto got = stateOf (*panel);

        EXPECT_EQ (got.second.joinIntoString ("\n"), wanted.second.joinIntoString ("\n"));
        EXPECT_TRUE (samePixels (got.first, wanted.first));

        useKnob (*panel);
        EXPECT_TRUE (std::isfinite (sliderOf (*panel, "Knob").getValue()));
        close (*panel);
    }
}

TEST_F (TreskExtremeNumbersTest, ScriptsSettingExtremeNumbersGetTheDefaultsOrAnError)
{
    // A number is read as the default; a NaN, which no property can hold, is
    // the Lua error and changes nothing.
    struct Case { const char* code; const char* result; };
    // In Lua 0/0 is a NaN and meets the error, while -1/0 is minus infinity, which is stored and
    // read as the default like 1e300. The expected result is searched for inside the answer, so a
    // position that Lua puts before the message does no harm.
    const Case cases[] = {
        { "knob:setPropertyInt('uiSliderDecimalPlaces', 1e8)",                   "ok" },
        { "knob:setPropertyString('uiSliderValuePosition', '2147483647')",       "ok" },
        { "knob:setPropertyInt('componentMouseCursor', 2^31 - 1)",               "ok" },
        { "knob:setProperty('componentSnapSize', 2147483647, false)",            "ok" },
        { "knob:setPropertyDouble('uiSliderMax', 1e300)",                        "ok" },
        { "knob:setPropertyDouble('uiSliderInterval', -1/0)",                    "ok" },
        { "knob:setPropertyDouble('componentEffectRadius', 1e300)",              "ok" },
        { "panel:setPropertyInt('panelMidiSnapshotDelay', 1e300)",               "ok" },
        { "panel:setPropertyDouble('panelMidiOutputChannelDevice', 1e300)",      "ok" },
        { "knob:setPropertyDouble('uiSliderMin', 0/0)",
          "TreskLuaObject:setPropertyDouble: value out of range (nan)" },
        { "knob:setProperty('uiSliderThumbColour', 0/0, false)",
          "TreskLuaObject:setProperty: value out of range (nan)" },
        { "panel:setProperty('panelMidiGlobalDelay', 0/0, false)",
          "TreskLuaObject:setProperty: value out of range (nan)" },
        { "mod:getObjectTree():setProperty('modulatorValue', 0/0, nil)",
          "ValueTree:setProperty: value out of range (nan)" },
        { "mod:getMidiMessage():setProperty('midiMessageChannel', 0/0, false)",
          "TreskMidiMessage:setProperty: value out of range (nan)" },
    };

    // The shadow is switched on from the start, so the script that sets the effect radius changes
    // a property that is in use.
    auto* panel = open (savedPanel ({ { Owner::knob, TreskIds::componentEffect, "Shadow" } }), "script.bpanel");
    ASSERT_NE (panel, nullptr);
    const auto wanted = stateOf (*panel);
    auto& lua = *panel->getLuaManager();

    // mod and knob are Lua globals, so they stay defined for the separate chunks evaluated below.
    ASSERT_TRUE (lua.runCode ("mod = panel:getModulatorByName('Knob') knob = mod:getComponent()"));

    for (const auto& c : cases)
    {
        // pcall turns an error into a value: the chunk returns 'ok' when the call went through and
        // the error text otherwise. A refused call is thus an ordinary result to compare, and the
        // loop goes on.
        const auto result = evalLua (lua, std::string ("(function() local ok, e = pcall(function() ") + c.code
                                              + " end) return ok and 'ok' or e end)()");
        EXPECT_NE (result.find (c.result), std::string::npos) << c.code << ": " << result;
    }

    // The cases pile up on one panel and are compared once at the end, so the record must be
    // unchanged with the stored extremes in place together and after the refused calls.
    const auto got = stateOf (*panel);
    EXPECT_EQ (got.second.joinIntoString ("\n"), wanted.second.joinIntoString ("\n"));
    EXPECT_TRUE (samePixels (got.first, wanted.first));

    // What the scripts stored saves and reads back as it is.
    EXPECT_TRUE (panel->getObjectTree().createXml() != nullptr);
    close (*panel);
}
