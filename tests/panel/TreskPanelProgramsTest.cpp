/*
 * Tests how a panel's state travels as a program: getProgram collects the modulator values into a
 * tree, and setProgram puts such a tree back, sending MIDI and calling scripts on the way. Further
 * tests cover the optional snapshot after a program, bank select and program change, upgrading
 * from a saved state, custom data and named values. The fixture's loopback backend keeps what was
 * sent and takeSentBytes drains it, so each check has to empty it before the step it looks at.
 */
#include "TreskPanelMidiFixture.h"

#include "modulators/TreskPanelMIDISnapshot.h"
#include "panel/TreskPanelUndoManager.h"

namespace
{
    /** A panel on "Loop A", output channel 10, with two controller sliders
        (Cutoff on CC 74, Reso on CC 71) and a label. */
    class TreskPanelProgramsTest : public TreskPanelMidiTest
    {
    protected:
        // The order matters. Choosing the device gives a notice, which makes an editor, so
        // adoptEditor comes after it. The sent blocks are cleared last, so that nothing the set-up
        // sends is counted by a test.
        void SetUp() override
        {
            TreskPanelMidiTest::SetUp();
            panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
            panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 10);
            adoptEditor (*panel);

            // The label stands between the two sliders, so list order and the skipping of static
            // modulators can be seen in one result.
            cutoff = &add (TreskIds::uiSlider, "Cutoff");
            label = &add (TreskIds::uiLabel, "Title");
            reso = &add (TreskIds::uiSlider, "Reso");
            makeController (*cutoff, 74);
            makeController (*reso, 71);
            backend->clearSentBlocks();
        }

        /** Every event sent on "Loop A" since the last call, as hex, in order. */
        juce::StringArray takeSentBytes()
        {
            juce::StringArray bytes;
            // Blocks for other ports are passed over. A group size of 0 writes the hex without
            // spaces, so the bytes B9 4A 40 become "B94A40".
            for (auto& block : backend->getSentBlocks())
                if (block.identifier == "out-a")
                    for (auto& e : block.events)
                        bytes.add (juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0).toUpperCase());
            // Clears the blocks of the other ports too, not just those returned.
            backend->clearSentBlocks();
            return bytes;
        }

        // The shape a program uses for one modulator: a node holding a name and a value.
        static juce::ValueTree valueChild (const juce::String& name, const juce::var& value)
        {
            juce::ValueTree child (TreskIds::value);
            child.setProperty (TreskIds::name, name, nullptr);
            child.setProperty (TreskIds::value, value, nullptr);
            return child;
        }

        // A ValueTree is a shared handle and a node has one parent at most, so the children given
        // here must not already belong to another tree.
        static juce::ValueTree program (std::initializer_list<juce::ValueTree> children)
        {
            juce::ValueTree tree (TreskIds::panelState);
            for (auto& c : children)
                tree.appendChild (c, nullptr);
            return tree;
        }

        /** Records script calls with the program-state flag at call time. */
        void recordCallsWithFlag()
        {
            // Replaces an observer set earlier. Both lists grow together, so entry n of
            // flagsInCalls belongs to entry n of scriptCalls, and a test that clears one has to
            // clear the other.
            panel->getLuaManager()->getMethodManager().callObserver = [this] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
            {
                scriptCalls.push_back ({ m, args });
                flagsInCalls.push_back (panel->getProgramState());
                return juce::var();
            };
        }

        // Compares method pointers, not names, and counts what an observer has recorded since
        // scriptCalls was last cleared.
        int callsOf (TreskLuaMethod* m) const
        {
            return (int) std::count_if (scriptCalls.begin(), scriptCalls.end(), [m] (auto& c) { return c.first == m; });
        }

        TreskModulator* cutoff = nullptr;
        TreskModulator* label = nullptr;
        TreskModulator* reso = nullptr;
        std::vector<bool> flagsInCalls;
    };
}

//==============================================================================
TEST_F (TreskPanelProgramsTest, AProgramHoldsTheVersionsTheTimeAndEveryNonStaticValueInListOrder)
{
    panel->setProperty (TreskIds::panelVersionMajor, 3);
    panel->setProperty (TreskIds::panelVersionMinor, 7);
    cutoff->getProcessor().setValueGeneric ({ 64.0, changedByGUI });
    reso->getProcessor().setValueGeneric ({ 12.0, changedByGUI });

    const auto before = juce::Time::currentTimeMillis();
    const auto p = panel->getProgram();

    EXPECT_TRUE (p.hasType (TreskIds::panelState));
    EXPECT_EQ ((int) p.getProperty (TreskIds::panelVersionMajor), 3);
    EXPECT_EQ ((int) p.getProperty (TreskIds::panelVersionMinor), 7);
    // Not strictly greater: both times may fall in the same millisecond.
    EXPECT_GE ((juce::int64) p.getProperty (TreskIds::time), before);
    // Two children for three modulators: the label is static and leaves no entry.
    ASSERT_EQ (p.getNumChildren(), 2);

    const std::pair<const char*, double> expected[] = { { "Cutoff", 64.0 }, { "Reso", 12.0 } };
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (p.getChild (i).hasType (TreskIds::value));
        EXPECT_EQ (p.getChild (i).getProperty (TreskIds::name).toString(), expected[i].first);
        EXPECT_EQ ((double) p.getChild (i).getProperty (TreskIds::value), expected[i].second);
    }
}

TEST_F (TreskPanelProgramsTest, ApplyingProgramsOfEachShape)
{
    // The methods are made before the properties name them, since a property looks its method up
    // at the moment it is set.
    auto* changed = scriptMethod ("onProgram");
    auto* restore = scriptMethod ("onRestore");
    panel->setProperty (TreskIds::luaPanelProgramChanged, "onProgram");
    panel->setProperty (TreskIds::luaPanelRestoreState, "onRestore");

    juce::ValueTree custom (TreskIds::panelCustomData);
    custom.setProperty ("mood", "calm", nullptr);

    // A tree of another type is accepted when it has a program among its children.
    juce::ValueTree wrapped ("panel");
    wrapped.appendChild (program ({ valueChild ("Cutoff", 30), valueChild ("Reso", 40) }), nullptr);

    // Has a value node but no program around it, so its 99 must not reach Cutoff.
    juce::ValueTree neither ("panel");
    neither.appendChild (valueChild ("Cutoff", 99), nullptr);

    struct Row
    {
        const char* what;
        juce::ValueTree tree;
        double cutoff, reso;              // values afterwards
        juce::StringArray sent;           // bytes on the loopback
        int programCalls, restoreCalls;
    };

    // On channel 10 a controller message starts with B9; CC 74 is 4A and CC 71 is 47. So Cutoff 64
    // goes out as B94A40 and Reso 40 as B94728. Reso at 0 is sent as B94700 although it already
    // stands at 0: applying a program sends unchanged values too. An unknown name sends nothing,
    // yet the program method is still called once.
    const Row rows[] = {
        { "both values, Reso unchanged", program ({ valueChild ("Cutoff", 64), valueChild ("Reso", 0) }),
          64, 0, { "B94A40", "B94700" }, 1, 0 },
        { "an unknown name", program ({ valueChild ("Nobody", 5) }), 0, 0, {}, 1, 0 },
        { "a panel tree holding a program", wrapped, 30, 40, { "B94A1E", "B94728" }, 1, 0 },
        { "neither a program nor holding one", neither, 0, 0, {}, 0, 0 },
        { "custom data", program ({ custom }), 0, 0, {}, 1, 1 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each row starts from 0 for both values. The pending updates are run at once, before the
        // records are cleared; left waiting, they could turn up in the middle of the row and be
        // taken for the work of setProgram.
        cutoff->getProcessor().setValueGeneric ({ 0.0, changedByGUI }, false, true);
        reso->getProcessor().setValueGeneric ({ 0.0, changedByGUI }, false, true);
        cutoff->getProcessor().handleUpdateNowIfNeeded();
        reso->getProcessor().handleUpdateNowIfNeeded();
        widgetOf (*cutoff).shownValues.clear();
        takeSentBytes();
        scriptCalls.clear();
        flagsInCalls.clear();
        recordCallsWithFlag();
        // With an empty history, canUndo afterwards speaks for setProgram alone: applying a
        // program must be neither undoable nor counted as a change to the panel.
        panel->getUndoManager()->clearUndoHistory();
        const int changes = panel->getChangeCounter();

        panel->setProgram (row.tree);

        EXPECT_EQ (cutoff->getProcessor().getValue(), row.cutoff);
        EXPECT_EQ (reso->getProcessor().getValue(), row.reso);
        EXPECT_EQ (takeSentBytes(), row.sent);
        EXPECT_EQ (callsOf (changed), row.programCalls);
        EXPECT_EQ (callsOf (restore), row.restoreCalls);
        // Scripts called on the way can tell that a program is being applied. The flag has to be
        // down again afterwards, also for the tree that is refused, where no call is recorded and
        // this check holds trivially.
        EXPECT_TRUE (std::all_of (flagsInCalls.begin(), flagsInCalls.end(), [] (bool b) { return b; }));
        EXPECT_FALSE (panel->getProgramState());
        EXPECT_FALSE (panel->getUndoManager()->canUndo());
        EXPECT_EQ (panel->getChangeCounter(), changes);
        EXPECT_FALSE (cutoff->getRestoreState());

        // Rows that send nothing leave the widget alone, so there may be no shown value to look
        // at.
        if (row.sent.size() > 0)
        {
            ASSERT_FALSE (widgetOf (*cutoff).shownValues.empty());
            EXPECT_EQ (widgetOf (*cutoff).shownValues.back(), std::make_pair (row.cutoff, false));
        }

        // The script receives the custom data tree itself; as text, its property appears in XML
        // form.
        if (row.restoreCalls > 0)
            for (auto& call : scriptCalls)
                if (call.first == restore)
                    EXPECT_TRUE (call.second[0].toString().contains ("mood=\"calm\""));
    }
}

TEST_F (TreskPanelProgramsTest, AFractionReachesTheModulatorUnchanged)
{
    // A controller value in MIDI is a whole number, but neither the modulator nor its widget may
    // be rounded to fit it.
    panel->setProgram (program ({ valueChild ("Cutoff", 64.7) }));

    EXPECT_EQ (cutoff->getProcessor().getValue(), 64.7);
    ASSERT_FALSE (widgetOf (*cutoff).shownValues.empty());
    EXPECT_EQ (widgetOf (*cutoff).shownValues.back().first, 64.7);
}

TEST_F (TreskPanelProgramsTest, ASnapshotFollowsAProgramOnlyWhenThePanelAsks)
{
    // The second pass sets Cutoff to the 5 it already has, and the program still sends it.
    for (const bool after : { false, true })
    {
        SCOPED_TRACE (after ? "snapshot after program" : "no snapshot");
        panel->setProperty (TreskIds::panelMidiSnapshotAfterProgramChange, after);
        panel->getMidiSnapshot().setDelay (0);
        takeSentBytes();
        panel->setProgram (program ({ valueChild ("Cutoff", 5) }));

        // The program sends Cutoff; a snapshot then sends Cutoff and Reso
        // again. Its thread may send before setProgram returns, so both are
        // taken together.
        if (after)
        {
            // Waited for by what it sends: a short snapshot may start and end
            // between two looks at its busy flag.
            juce::StringArray sent;
            // Every look drains the backend, so the pieces are added up in sent. Waiting for three
            // messages alone could stop while the snapshot is still at work; waiting for idle
            // alone could stop before it has begun.
            ASSERT_TRUE (pumpUntil ([&]
            {
                sent.addArray (takeSentBytes());
                return sent.size() >= 3 && ! panel->getMidiSnapshot().isBusy();
            }, 10000));
            EXPECT_EQ (sent, juce::StringArray ({ "B94A05", "B94A05", "B94700" }));
        }
        else
        {
            pumpUntil ([] { return false; }, 0);
            EXPECT_FALSE (panel->getMidiSnapshot().isBusy());
            EXPECT_EQ (takeSentBytes(), juce::StringArray ({ "B94A05" }));
        }
    }
}

//==============================================================================
TEST_F (TreskPanelProgramsTest, ProgramChangeSendsBankSelectThenProgramOnTheOutputChannel)
{
    auto* changed = scriptMethod ("onProgram");
    panel->setProperty (TreskIds::luaPanelProgramChanged, "onProgram");
    recordScriptCalls();

    // Bank select is CC 0 for the MSB, then CC 32 (hex 20) for the LSB, followed by the program
    // change. Channel 0 is sent as 1 and 17 as 16. Numbers keep their low seven bits: 200 - 128 =
    // 72, hex 48; 129 becomes 01 and 130 becomes 02.
    struct Row { int channel, msb, lsb, program; juce::StringArray bytes; };
    const Row rows[] = {
        { 10, 1, 2, 5, { "B90001", "B92002", "C905" } },
        { 0, 1, 2, 5, { "B00001", "B02002", "C005" } },
        { 17, 1, 2, 5, { "BF0001", "BF2002", "CF05" } },
        { 1, 200, 129, 130, { "B00048", "B02001", "C002" } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.channel) + "/" + juce::String (row.msb) + "/" + juce::String (row.lsb) + "/" + juce::String (row.program));
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, row.channel);
        panel->setProperty (TreskIds::panelMidiBankMsb, row.msb);
        panel->setProperty (TreskIds::panelMidiBankLsb, row.lsb);
        // Setting a property to the value it already has gives no change event, and several rows
        // share program 5. This detour makes the later set a real change; what it sends and calls
        // is thrown away below.
        panel->setProperty (TreskIds::panelMidiProgram, row.program + 1);
        takeSentBytes();
        scriptCalls.clear();

        panel->setProperty (TreskIds::panelMidiProgram, row.program);

        EXPECT_EQ (takeSentBytes(), row.bytes);
        ASSERT_EQ (scriptCalls.size(), 1u);
        EXPECT_EQ (scriptCalls[0].first, changed);
        // The script gets the numbers as they were set, not cut to seven bits, and the LSB before
        // the MSB: 130, 129, 200 for the last row.
        EXPECT_EQ (scriptCalls[0].second, juce::Array<juce::var> ({ row.program, row.lsb, row.msb }));
    }
}

TEST_F (TreskPanelProgramsTest, EachBankAndProgramPropertySendsButNotWhileRestoring)
{
    const juce::Identifier* properties[] = { &TreskIds::panelMidiProgram, &TreskIds::panelMidiBankLsb, &TreskIds::panelMidiBankMsb };

    for (auto* property : properties)
    {
        SCOPED_TRACE (property->toString());
        takeSentBytes();
        panel->setProperty (*property, 9);
        // One changed property sends the whole group of three: both bank selects and the program
        // change.
        EXPECT_EQ (takeSentBytes().size(), 3);

        panel->setRestoreState (true);
        // A value other than 9, so the property does change and the silence comes from the restore
        // state.
        panel->setProperty (*property, 11);
        EXPECT_TRUE (takeSentBytes().isEmpty());
        panel->setRestoreState (false);
    }
}

//==============================================================================
TEST_F (TreskPanelProgramsTest, UpgradingCopiesOnlyTheMidiSettingsOfAState)
{
    // Starts as false, so a true found later must have been copied from a state.
    panel->setProperty (TreskIds::panelMidiPauseOut, false);
    const auto uid = panel->getProperty (TreskIds::panelUID).toString();
    panel->getUndoManager()->clearUndoHistory();

    // Not of the program state type, so its pause setting has to be ignored.
    juce::ValueTree other ("panel");
    other.setProperty (TreskIds::panelMidiPauseOut, true, nullptr);
    panel->upgradePanelState (other);
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelMidiPauseOut));

    juce::ValueTree state (TreskIds::panelState);
    state.setProperty (TreskIds::panelMidiPauseOut, true, nullptr);
    state.setProperty (TreskIds::panelMidiProgram, 42, nullptr);
    // Not a MIDI setting: the panel has to keep its own identity.
    state.setProperty (TreskIds::panelUID, "someone-else", nullptr);
    panel->upgradePanelState (state);

    EXPECT_TRUE ((bool) panel->getProperty (TreskIds::panelMidiPauseOut));
    EXPECT_EQ ((int) panel->getProperty (TreskIds::panelMidiProgram), 42);
    EXPECT_EQ (panel->getProperty (TreskIds::panelUID).toString(), uid);
    EXPECT_TRUE (panel->getUndoManager()->canUndo());
    // The handler applied the pause: the program change did not leave.
    EXPECT_TRUE (takeSentBytes().isEmpty());
}

TEST_F (TreskPanelProgramsTest, CustomDataIsFilledBySaveScriptAndKeptOnce)
{
    auto* save = scriptMethod ("onSave");
    panel->setProperty (TreskIds::luaPanelSaveState, "onSave");
    recordScriptCalls();

    // getCustomData hands the tree to the save method as its first argument, which lets the script
    // fill it before it is returned.
    const auto data = panel->getCustomData();
    EXPECT_TRUE (data.hasType (TreskIds::panelCustomData));
    ASSERT_EQ (scriptCalls.size(), 1u);
    EXPECT_EQ (scriptCalls[0].first, save);
    EXPECT_TRUE (scriptCalls[0].second[0].toString().contains ("panelCustomData"));

    // Called twice on purpose: the second call has to replace the node of the first, not add
    // another.
    panel->restoreCustomData();
    panel->restoreCustomData();

    int count = 0;
    for (const auto& child : panel->getObjectTree())
        count += child.hasType (TreskIds::panelCustomData) ? 1 : 0;
    EXPECT_EQ (count, 1);
    EXPECT_TRUE (panel->getObjectTree().getChild (panel->getObjectTree().getNumChildren() - 1).hasType (TreskIds::panelCustomData));
    // One call from getCustomData and one from each restoreCustomData: 1 + 2 = 3.
    EXPECT_EQ (scriptCalls.size(), 3u);
}

TEST_F (TreskPanelProgramsTest, ANamedValueGoesToTheProgramStateTree)
{
    auto& state = panel->getProgramStateTree();
    // The count before the call is also the index at which an appended child will stand.
    const int before = state.getNumChildren();

    panel->addNamedValue ("Drive", 17);

    ASSERT_EQ (state.getNumChildren(), before + 1);
    const auto child = state.getChild (before);
    EXPECT_TRUE (child.hasType (TreskIds::value));
    EXPECT_EQ (child.getProperty (TreskIds::name).toString(), "Drive");
    EXPECT_EQ ((int) child.getProperty (TreskIds::value), 17);
}
