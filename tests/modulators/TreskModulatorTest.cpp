/*
 * Checks a modulator as its properties, processor, widget and links act together on one thread.
 * Most tests set a property on the modulator and then ask the processor, the host index map or a
 * linked target whether it followed. Values set on the processor reach the tree later, so those
 * checks pump messages first, whereas a value set as a property drives the links at once. The
 * remaining tests cover replacing the widget, restoring from a saved tree in each instance mode,
 * and removal from the panel.
 */
#include "../panel/TreskModulatorFixture.h"

#include "../harness/TreskScriptedDialogs.h"
#include "manager/TreskVstIndexMap.h"
#include "panel/TreskPanelUndoManager.h"

// A static kind has no midi child, so its message getter gives null, and it takes no place in the
// host index map, which answers -1 for it.
TEST_F (TreskModulatorTest, StaticKindsCarryNoMessageAndSlidersGetTheDefaults)
{
    for (auto* type : { &TreskIds::uiArrow, &TreskIds::uiGroup, &TreskIds::uiTabs, &TreskIds::uiImage,
                        &TreskIds::uiLCDLabel, &TreskIds::uiLabel, &TreskIds::uiNone, &TreskIds::uiProgressBar })
    {
        auto* m = panel->createNewModulator (*type);
        EXPECT_TRUE ((bool) m->getProperty (TreskIds::modulatorIsStatic)) << type->toString();
        EXPECT_FALSE (m->getObjectTree().getChildWithName (TreskIds::midi).isValid());
        EXPECT_FALSE (m->isExported());
        EXPECT_EQ (m->getMidiMessage (0), nullptr);
        EXPECT_EQ (manager->getVstIndexMap().getIndexOf (m), -1);
    }

    auto& slider = add();
    const auto& tree = slider.getObjectTree();
    // The names are gathered in tree order, so the comparison below fails on a moved property as
    // well as on a missing or extra one.
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    EXPECT_EQ (names, juce::StringArray ({ "modulatorVstExported", "vstIndex", "modulatorIsStatic", "modulatorGlobalVariable",
        "modulatorMuteOnStart", "modulatorMute", "modulatorExcludeFromSnapshot", "modulatorValueExpression",
        "modulatorValueExpressionReverse", "modulatorControllerExpression", "luaModulatorGetValueForMIDI",
        "luaModulatorGetValueFromMIDI", "modulatorLinkedToPanelProperty", "modulatorLinkedToModulatorProperty",
        "modulatorLinkedToModulator", "modulatorLinkedToModulatorSource", "modulatorLinkedToComponent",
        "modulatorBaseValue", "modulatorCustomIndex", "modulatorCustomName", "modulatorCustomIndexGroup",
        "modulatorCustomNameGroup", "modulatorVstNameFormat", "luaModulatorValueChange", "name", "modulatorMin",
        "modulatorMax", "modulatorValue" }));

    EXPECT_EQ (tree[TreskIds::modulatorValueExpression].toString(), "modulatorValue");
    EXPECT_EQ (tree[TreskIds::modulatorValueExpressionReverse].toString(), "midiValue");
    EXPECT_EQ (tree[TreskIds::modulatorControllerExpression].toString(), "value");
    EXPECT_EQ (tree[TreskIds::modulatorLinkedToComponent].toString(), "Modulator");
    EXPECT_EQ (tree[TreskIds::modulatorVstNameFormat].toString(), "%n");
    EXPECT_EQ ((double) tree[TreskIds::modulatorMin], -65536.0);
    EXPECT_EQ ((double) tree[TreskIds::modulatorMax], 65536.0);
    // The value property exists from the start but is empty: nothing has been published to the
    // tree yet.
    EXPECT_EQ (tree[TreskIds::modulatorValue].toString(), "");
    EXPECT_EQ (tree.getChild (0).getType(), TreskIds::midi);
    // Slot 0 is the processor's main message and slot 2 its controller message. Comparing
    // addresses proves that the getter hands out the processor's own objects.
    EXPECT_EQ (slider.getMidiMessage (0), &slider.getProcessor().getMainMessage());
    EXPECT_EQ (slider.getMidiMessage (2), &slider.getProcessor().getControllerMessage());
}

TEST_F (TreskModulatorTest, HandlerKeepsTheProcessorInStep)
{
    auto& m = add();
    auto& processor = m.getProcessor();

    struct Case { int property; bool linked; int index; };
    // Zero is a valid global index, so only negative numbers unlink. Each of them is stored as -1,
    // as -3 shows.
    for (auto c : { Case { 5, true, 5 }, Case { -1, false, -1 }, Case { -3, false, -1 }, Case { 0, true, 0 } })
    {
        m.setProperty (TreskIds::modulatorGlobalVariable, c.property);
        EXPECT_EQ (processor.isLinkedToGlobal(), c.linked) << c.property;
        EXPECT_EQ (processor.getGlobalIndex(), c.index) << c.property;
    }

    m.setProperty (TreskIds::modulatorMute, true);
    m.setProperty (TreskIds::modulatorMin, -0.5);
    m.setProperty (TreskIds::modulatorMax, 126.2);
    EXPECT_TRUE (processor.isMuted());
    EXPECT_EQ (m.getMinModulatorValue(), -0.5);
    EXPECT_EQ (m.getMaxModulatorValue(), 126.2);
    // The whole-number limits move outwards so that they enclose the fractional range: -0.5 gives
    // -1, and 126.2 gives 127 where rounding to nearest would give 126.
    EXPECT_EQ (m.getMinModulatorValueInt(), -1);
    EXPECT_EQ (m.getMaxModulatorValueInt(), 127);

    // Script methods: "" keeps the reference, "-- None" clears it.
    auto* method = scriptMethod ("onChange");
    m.setProperty (TreskIds::luaModulatorValueChange, "onChange");
    EXPECT_EQ (processor.getMethod (TreskModulatorProcessor::valueChangeMethod), method);
    m.setProperty (TreskIds::luaModulatorValueChange, "");
    EXPECT_EQ (processor.getMethod (TreskModulatorProcessor::valueChangeMethod), method);
    m.setProperty (TreskIds::luaModulatorValueChange, "-- None");
    EXPECT_EQ (processor.getMethod (TreskModulatorProcessor::valueChangeMethod), nullptr);

    // Leaving the host: at once, but not while restoring.
    auto& map = manager->getVstIndexMap();
    // During a restore the export flag may change without the modulator losing its slot, so index
    // 0 still leads to it.
    m.setRestoreState (true);
    m.setProperty (TreskIds::modulatorVstExported, false);
    EXPECT_EQ (map.getModulator (0), &m);
    m.setRestoreState (false);
    // The property is already false from the restore step. It has to become true first, because
    // setting an equal value on a tree notifies nobody and the slot would stay taken.
    m.setProperty (TreskIds::modulatorVstExported, true);
    m.setProperty (TreskIds::modulatorVstExported, false);
    EXPECT_EQ (map.getModulator (0), nullptr);
    EXPECT_FALSE (m.isExported());
}

TEST_F (TreskModulatorTest, NewModulatorsStartWithTheHandlerInStepWithTheirDefaults)
{
    auto& map = manager->getVstIndexMap();
    std::vector<TreskModulator*> made;

    // Three modulators are needed to see the counting: host indices run from 0 and names from 1,
    // so the first is index 0 and "modulator-1".
    for (int i = 0; i < 3; ++i)
    {
        auto& m = add();
        made.push_back (&m);
        auto& processor = m.getProcessor();

        EXPECT_EQ (m.getMinModulatorValue(), -65536.0) << i;
        EXPECT_EQ (m.getMaxModulatorValue(), 65536.0) << i;
        EXPECT_FALSE (processor.isMuted()) << i;
        EXPECT_FALSE (processor.isLinkedToGlobal()) << i;
        EXPECT_EQ (processor.getGlobalIndex(), -1) << i;
        EXPECT_TRUE (m.isExported()) << i;
        EXPECT_FALSE (m.isStatic()) << i;
        EXPECT_EQ (m.getVstIndex(), i);
        EXPECT_EQ (processor.getVstIndexMirror(), i);
        EXPECT_EQ (processor.getCustomIndexMirror(), 0) << i;
        EXPECT_EQ (map.getIndexOf (&m), i);
        EXPECT_EQ (m.getLinkedModulator(), nullptr) << i;
        EXPECT_EQ (m.getName(), "modulator-" + juce::String (i + 1));

        for (auto slot : { TreskModulatorProcessor::valueChangeMethod, TreskModulatorProcessor::forwardMethod,
                           TreskModulatorProcessor::reverseMethod })
            EXPECT_EQ (processor.getMethod (slot), nullptr) << i;

        // The default expressions are the identities: values pass unchanged.
        EXPECT_EQ (processor.getValueForMidiMessage (77), 77) << i;
    }

    // Looked up again after all three exist, to show that a later modulator did not take over the
    // index or name of an earlier one.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (map.getModulator (i), made[(size_t) i]);
        EXPECT_EQ (panel->getModulatorByName ("modulator-" + juce::String (i + 1)), made[(size_t) i]);
    }

    // The name counter also counts static kinds, so the label becomes number 4 although it is not
    // exported.
    auto* label = panel->createNewModulator (TreskIds::uiLabel);
    EXPECT_TRUE (label->isStatic());
    EXPECT_EQ (label->getProcessor().getCustomIndexMirror(), 0);
    EXPECT_EQ (label->getName(), "modulator-4");

    // The flag follows the property both ways.
    label->setProperty (TreskIds::modulatorIsStatic, false);
    EXPECT_FALSE (label->isStatic());
    // With the property gone altogether the flag reads as false, the same as an explicit false.
    label->removeProperty (TreskIds::modulatorIsStatic);
    EXPECT_FALSE (label->isStatic());
    label->setProperty (TreskIds::modulatorIsStatic, true);
    EXPECT_TRUE (label->isStatic());
}

TEST_F (TreskModulatorTest, SettingsTurnedBackReachTheProcessor)
{
    auto& m = add();
    auto& processor = m.getProcessor();

    // Away from the default and back: the way back is a change too.
    m.setProperty (TreskIds::modulatorMute, true);
    m.setProperty (TreskIds::modulatorMute, false);
    EXPECT_FALSE (processor.isMuted());

    // The order keeps the minimum below the maximum at each step: the range goes to 5..10, then
    // 5..65536, then back to -65536..65536.
    m.setProperty (TreskIds::modulatorMax, 10.0);
    m.setProperty (TreskIds::modulatorMin, 5.0);
    m.setProperty (TreskIds::modulatorMax, 65536.0);
    m.setProperty (TreskIds::modulatorMin, -65536.0);
    EXPECT_EQ (m.getMaxModulatorValue(), 65536.0);
    EXPECT_EQ (m.getMinModulatorValue(), -65536.0);

    // A constant expression ignores its input, so 10 gives 7. Getting 10 again after the default
    // returns shows that the old expression was really replaced.
    m.setProperty (TreskIds::modulatorValueExpression, "3 + 4");
    EXPECT_EQ (processor.getValueForMidiMessage (10), 7);
    m.setProperty (TreskIds::modulatorValueExpression, "modulatorValue");
    EXPECT_EQ (processor.getValueForMidiMessage (10), 10);

    // A method that bears the default's name is what a new modulator's
    // three method slots find.
    auto* odd = scriptMethod ("-- None");
    auto& n = add();
    for (auto slot : { TreskModulatorProcessor::valueChangeMethod, TreskModulatorProcessor::forwardMethod,
                       TreskModulatorProcessor::reverseMethod })
        EXPECT_EQ (n.getProcessor().getMethod (slot), odd) << (int) slot;
}

TEST_F (TreskModulatorTest, Getters)
{
    // Built directly instead of through the panel, so it has no name property. Only a missing name
    // gives the placeholder; an empty one is returned as it is.
    TreskModulator bare (*panel);
    EXPECT_EQ (bare.getName(), "<unnamed>");
    bare.setProperty (TreskIds::name, "");
    EXPECT_EQ (bare.getName(), "");

    struct Case { double value; int rounded; };
    // Halves round away from zero. Rounding them to the even neighbour would give 2, -2 and 0 for
    // 2.5, -2.5 and -0.5.
    for (auto c : { Case { 2.5, 3 }, Case { -2.5, -3 }, Case { 2.4, 2 }, Case { -0.5, -1 } })
    {
        bare.getProcessor().setValueGeneric ({ c.value, changedByLua });
        EXPECT_EQ (bare.getValueInt(), c.rounded) << c.value;
    }
}

TEST_F (TreskModulatorTest, LinkingToItselfOrToAnUnknownName)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& dialogs = TreskScriptedDialogs::get();
    // The dialog recorder is shared by the whole process, so records left by earlier tests must go
    // before the count of one means anything.
    dialogs.records.clear();

    auto& a = add (TreskIds::uiSlider, "A");
    // The name resolves to the modulator itself. The link is refused with an asynchronous message
    // and the property is put back to "-- None", so tree and reference agree.
    a.setProperty (TreskIds::modulatorLinkedToModulator, "A");
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].kind, "async");
    EXPECT_EQ (dialogs.records[0].title, "Modulator link");
    EXPECT_EQ (dialogs.records[0].message, "Can't link to myself");
    EXPECT_EQ (a.getProperty (TreskIds::modulatorLinkedToModulator).toString(), "-- None");
    EXPECT_EQ (a.getLinkedModulator(), nullptr);

    a.setProperty (TreskIds::modulatorLinkedToModulator, "X");
    EXPECT_TRUE (logged (capture, TreskLog::Warn,
                         "TreskModulator::setReference [A] can't find modulator with name \"X\" link won't work"));
    // The name was looked up when the property was set. A modulator that turns up later under that
    // name does not complete the link by itself.
    add (TreskIds::uiSlider, "X");
    EXPECT_EQ (a.getLinkedModulator(), nullptr);
}

TEST_F (TreskModulatorTest, LinksPushTheValueOnByKind)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& a = add (TreskIds::uiSlider, "A");
    auto& l = add (TreskIds::uiSlider, "L");
    auto& s = add (TreskIds::uiLabel, "S");
    // This text is what a link passes on when its source flag is false; with the flag true it
    // passes the number.
    widgetOf (a).text = "ten";

    // Points A at a target property. The kind selects where that property lives: "Modulator" or 0
    // is the modulator itself, 1 its component and 2 its MIDI message. Nothing is pushed until A's
    // value next changes, which is why each step below sets a value different from the one before.
    auto link = [&] (TreskModulator& target, const juce::String& property, bool numeric, const juce::var& kind)
    {
        a.setProperty (TreskIds::modulatorLinkedToModulator, target.getName());
        a.setProperty (TreskIds::modulatorLinkedToModulatorProperty, property);
        a.setProperty (TreskIds::modulatorLinkedToModulatorSource, numeric);
        a.setProperty (TreskIds::modulatorLinkedToComponent, kind);
    };

    link (l, "modulatorBaseValue", true, "Modulator");
    a.setProperty (TreskIds::modulatorValue, 10.7);
    EXPECT_EQ ((int) l.getProperty (TreskIds::modulatorBaseValue), 10);

    link (l, "modulatorCustomName", false, 0);
    a.setProperty (TreskIds::modulatorValue, 11);
    EXPECT_EQ (l.getProperty (TreskIds::modulatorCustomName).toString(), "ten");

    link (l, "componentVisibleName", false, 1);
    a.setProperty (TreskIds::modulatorValue, 12);
    EXPECT_EQ (l.getComponent()->getProperty (TreskIds::componentVisibleName).toString(), "ten");

    link (l, "midiMessageChannel", true, 2);
    a.setProperty (TreskIds::modulatorValue, 3);
    EXPECT_EQ ((int) l.getMidiMessage (0)->getMidiMessageTree().getProperty (TreskIds::midiMessageChannel), 3);

    link (s, "midiMessageChannel", true, 2);   // a static target has no message
    a.setProperty (TreskIds::modulatorValue, 4);
    EXPECT_FALSE (s.getObjectTree().getChildWithName (TreskIds::midi).isValid());

    // A link to the value itself goes through the target's processor, which records the link as
    // the source. The processor holds 9 at once, but the tree property follows only after messages
    // are pumped.
    link (l, "modulatorValue", true, 0);
    a.setProperty (TreskIds::modulatorValue, 9);
    EXPECT_EQ (l.getProcessor().getCurrent().value, 9.0);
    EXPECT_EQ (l.getProcessor().getCurrent().source, (int) changedByLink);
    EXPECT_TRUE (pumpUntil ([&] { return (int) l.getProperty (TreskIds::modulatorValue) == 9; }));

    // An invalid property name stops both links for that change.
    a.setProperty (TreskIds::modulatorLinkedToPanelProperty, "panelMidiProgram");
    // The panel link set above is valid on its own. It still must not fire, so the program number
    // stays 0 while A changes to 21.
    link (l, "a b", true, 0);
    a.setProperty (TreskIds::modulatorValue, 21);
    EXPECT_TRUE (logged (capture, TreskLog::Warn, "Modulator link is invalid, the referenced property \"a b\" is invalid"));
    EXPECT_EQ ((int) panel->getProperty (TreskIds::panelMidiProgram), 0);
}

TEST_F (TreskModulatorTest, PanelLinkIsUndoable)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& a = add();
    a.setProperty (TreskIds::modulatorLinkedToPanelProperty, "panelMidiProgram");

    // A new transaction separates the link's write from the set-up, so the single undo takes back
    // just the step from 0 to 17.
    panel->getUndoManager()->beginNewTransaction();
    a.setProperty (TreskIds::modulatorValue, 17);
    EXPECT_EQ ((int) panel->getProperty (TreskIds::panelMidiProgram), 17);
    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ ((int) panel->getProperty (TreskIds::panelMidiProgram), 0);

    // "-- None" ends the link: the program number stays at the undone 0 when the value moves to
    // 18.
    a.setProperty (TreskIds::modulatorLinkedToPanelProperty, "-- None");
    a.setProperty (TreskIds::modulatorValue, 18);
    EXPECT_EQ ((int) panel->getProperty (TreskIds::panelMidiProgram), 0);

    a.setProperty (TreskIds::modulatorLinkedToPanelProperty, "a b");
    a.setProperty (TreskIds::modulatorValue, 19);
    EXPECT_TRUE (logged (capture, TreskLog::Warn,
                         "Modulator link (to panel) is invalid, the referenced property \"a b\" is invalid"));
}

TEST_F (TreskModulatorTest, ReplacingTheWidgetKeepsItsPosition)
{
    auto& m = add();
    auto* slider = m.getComponent();
    slider->setTopLeftPosition (40, 60);

    // Asking for the type it already has changes nothing, and the same widget object stays in
    // place.
    m.replaceComponentType (TreskIds::uiSlider);
    EXPECT_EQ (m.getComponent(), slider);

    // The weak reference turns null when the widget is deleted, which shows that the replacement
    // does not leave the old one alive.
    juce::WeakReference<TreskComponent> old (slider);
    m.replaceComponentType (TreskIds::uiLabel);
    auto* label = m.getComponent();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (old.get(), nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (40, 60, 30, 20));
    EXPECT_EQ (m.getComponentType(), TreskIds::uiLabel);
    EXPECT_EQ (m.getObjectTree().getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString(), "uiLabel");
    // The old widget's subtree has to leave the modulator's tree when the new one enters. With two
    // component children, a lookup by type would find only the first.
    int widgetTrees = 0;
    for (const auto& child : m.getObjectTree())
        widgetTrees += child.hasType (TreskIds::component) ? 1 : 0;
    EXPECT_EQ (widgetTrees, 1);
}

TEST_F (TreskModulatorTest, RestoreByInstanceMode)
{
    juce::ValueTree saved (TreskIds::modulator);
    saved.setProperty (TreskIds::name, "Saved", nullptr);
    // These limits differ from the defaults on purpose, and the value 42 lies above the saved
    // maximum of 9. The restore is expected to keep the default limits, so the saved ones must not
    // show up later.
    saved.setProperty (TreskIds::modulatorMin, 3.0, nullptr);
    saved.setProperty (TreskIds::modulatorMax, 9.0, nullptr);
    saved.setProperty (TreskIds::modulatorValue, 42, nullptr);
    saved.setProperty (TreskIds::modulatorCustomIndex, 8, nullptr);
    saved.setProperty (TreskIds::modulatorLinkedToModulator, "Later", nullptr);
    saved.setProperty (TreskIds::modulatorLinkedToModulatorProperty, "modulatorBaseValue", nullptr);
    juce::ValueTree widget (TreskIds::component);
    widget.setProperty (TreskIds::uiType, "uiSlider", nullptr);
    saved.appendChild (widget, nullptr);

    // Where the saved 42 ends up depends on the mode. In modes 0 and 2 it is deferred until
    // restoreInitialValue() gives it to the processor; in modes 3, 4 and 5 the restore writes it
    // to the tree property; in mode 1 neither happens.
    struct Case { int mode; bool deferred; bool duringRestore; };
    for (auto c : { Case { 1, false, false }, Case { 0, true, false }, Case { 2, true, false },
                    Case { 3, false, true }, Case { 4, false, true }, Case { 5, false, true } })
    {
        manager->setInstanceMode (c.mode);
        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        // Counted before the restore, since each round adds one child to the program state and the
        // new one is then found at this index.
        const int namedValues = panel->getProgramStateTree().getNumChildren();

        m->setupNewComponent (saved);
        auto& later = add (TreskIds::uiSlider, "Later");   // links resolve once every modulator exists
        auto& w = widgetOf (*m);
        EXPECT_EQ (m->getName(), "Saved") << c.mode;
        EXPECT_EQ ((int) m->getProperty (TreskIds::modulatorCustomIndex), 8);
        EXPECT_EQ ((double) m->getProperty (TreskIds::modulatorMin), -65536.0);
        EXPECT_EQ ((double) m->getProperty (TreskIds::modulatorMax), 65536.0);
        EXPECT_EQ (m->getProperty (TreskIds::modulatorValue).toString(), c.duringRestore ? "42" : "") << c.mode;
        // No mode may show a value on the widget during the restore itself, not even those that
        // already hold 42 in the tree.
        EXPECT_TRUE (w.shownValues.empty()) << c.mode;
        ASSERT_EQ (panel->getProgramStateTree().getNumChildren(), namedValues + 1);
        EXPECT_EQ ((int) panel->getProgramStateTree().getChild (namedValues).getProperty (TreskIds::value), 42);

        // The saved link name was stored during the restore but not resolved, although "Later"
        // exists by now. Only restoreInitialValue() looks it up.
        EXPECT_EQ (m->getLinkedModulator(), nullptr);
        m->restoreInitialValue();
        EXPECT_EQ (m->getLinkedModulator(), &later);
        EXPECT_EQ (w.restoredCalls, 1);
        if (c.deferred)
        {
            EXPECT_EQ (m->getProcessor().getCurrent().value, 42.0) << c.mode;
            EXPECT_EQ (m->getProcessor().getCurrent().source, (int) changedByProgram);
            // Published after the link was made, so the link carries it.
            EXPECT_TRUE (pumpUntil ([&] { return (int) later.getProperty (TreskIds::modulatorBaseValue) == 42; }));
        }
        else
        {
            // The processor stays at -1 here, also in modes 3 to 5, where the tree property
            // already says 42.
            EXPECT_EQ (m->getProcessor().getCurrent().value, -1.0) << c.mode;
        }

        // Both are removed so that the next round's lookup of "Later" cannot find a modulator from
        // this one.
        panel->removeModulator (m);
        panel->removeModulator (&later);
    }

    // A saved tree without a value still gets its entry in the program state, recorded as 0.
    juce::ValueTree noValue (TreskIds::modulator);
    noValue.setProperty (TreskIds::name, "Empty", nullptr);
    auto* m = panel->createNewModulator (TreskIds::uiSlider);
    m->setupNewComponent (noValue);
    EXPECT_EQ ((double) panel->getProgramStateTree().getChild (panel->getProgramStateTree().getNumChildren() - 1)
                            .getProperty (TreskIds::value), 0.0);
}

TEST_F (TreskModulatorTest, DeletionLeavesNothingBehind)
{
    auto& m = add();
    juce::WeakReference<TreskModulator> weak (&m);
    juce::WeakReference<TreskComponent> widget (m.getComponent());
    // A ValueTree is a counted handle to shared data, so this copy can still be examined after the
    // modulator is gone. The reference m must not be used past the removal.
    auto tree = m.getObjectTree();

    panel->removeModulator (&m);
    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_EQ (widget.get(), nullptr);
    EXPECT_FALSE (tree.getParent().isValid());
    EXPECT_EQ (panel->getObjectTree().indexOf (tree), -1);

    // One the panel does not hold is left alone.
    TreskModulator foreign (*panel);
    // Removal works only on modulators the panel holds. A foreign one is neither deleted nor
    // changed, which matters here because it lives on the stack and must not be freed by the
    // panel.
    panel->removeModulator (&foreign);
    EXPECT_EQ (foreign.getName(), "<unnamed>");
    EXPECT_EQ (panel->getNumModulators(), 0);
}
