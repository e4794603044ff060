/*
 * Checks how several running copies of the program share one settings file without losing each
 * other's panels. A copy locks the lowest free slot and keeps its panels under that slot's key:
 * TRESK_FILTER_STATE for slot 0, which also carries the global settings, and the same name with a
 * number for the others. A starting copy can take over slots whose copies have ended. The tests go
 * from TreskSessionSlots with real lock files, through its static functions on plain key and value
 * lists, to whole TreskSettingsStore objects, which call takeSession, sessionRestored and
 * keepSession in that order.
 */
#include "TreskManagerFixture.h"

#include "foundation/TreskUtilities.h"
#include "manager/TreskFileLock.h"
#include "manager/TreskSessionSlots.h"
#include "manager/TreskSettingsStore.h"

/** Kept sessions as a settings file holds them: manager trees with named
    panels and global settings, under the keys of the copies' slots. */
class TreskSessionSlotsTest : public TreskManagerTest
{
protected:
    /** A manager tree with those settings ("name=value") and panels. */
    static juce::String tree (const juce::StringArray& settings, const juce::StringArray& panels)
    {
        juce::XmlElement xml ("manager");
        for (const auto& s : settings)
            xml.setAttribute (s.upToFirstOccurrenceOf ("=", false, false), s.fromFirstOccurrenceOf ("=", false, false));
        xml.createNewChildElement ("uiWindowManager");
        for (int i = 0; i < panels.size(); ++i)
        {
            auto* panel = xml.createNewChildElement ("panel");
            panel->setAttribute ("name", panels[i]);
            panel->setAttribute ("panelIndex", i);
        }
        return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Gives each panel as name@index, such as C@2, in document order, so one comparison covers
    // names, order and numbering. A null element gives an empty list, the same as a tree without
    // panels; tests that care about the difference check for null themselves.
    static juce::StringArray panelsOf (const juce::XmlElement* xml)
    {
        juce::StringArray names;
        if (xml != nullptr)
            for (auto* panel : xml->getChildWithTagNameIterator ("panel"))
                names.add (panel->getStringAttribute ("name") + "@" + panel->getStringAttribute ("panelIndex"));
        return names;
    }

    static juce::StringArray panelsOf (const juce::StringPairArray& values, const juce::String& key)
    {
        auto xml = TreskXmlLimits::parse (values[key]);
        return panelsOf (xml.get());
    }

    // The false makes keys case-sensitive, where StringPairArray ignores case by default.
    static juce::StringPairArray values (std::initializer_list<std::pair<const char*, juce::String>> entries)
    {
        juce::StringPairArray v (false);
        for (auto& [key, value] : entries)
            v.set (key, value);
        return v;
    }

    static juce::StringPairArray settingsOf (const juce::String& text)
    {
        auto xml = TreskXmlLimits::parse (text);
        return xml != nullptr ? TreskSessionSlots::propertiesOf (*xml) : juce::StringPairArray (false);
    }

    juce::File lockFile() const { return home.getChildFile ("copies.lock"); }

    // One test deletes this folder with all it holds, so the variable must name a folder of the
    // test's own.
    static juce::File settingsHome() { return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})); }

    // Only for text known to be good XML, since the parsed element is copied out without a check
    // for null.
    static juce::XmlElement parse (const juce::String& text) { return *TreskXmlLimits::parse (text); }
};

//==============================================================================
TEST_F (TreskSessionSlotsTest, EachRunningCopyHoldsTheFirstFreeSlotUntilItEnds)
{
    // Held by pointer so that a copy can end in the middle of the test: its destructor lets the
    // slot go.
    auto first = std::make_unique<TreskSessionSlots> (lockFile());
    auto second = std::make_unique<TreskSessionSlots> (lockFile());
    TreskSessionSlots third (lockFile());
    EXPECT_EQ (first->getSlot(), 0);
    EXPECT_EQ (second->getSlot(), 1);
    EXPECT_EQ (third.getSlot(), 2);

    // The first copy ends: the next one to start holds the kept panels.
    first.reset();
    TreskSessionSlots fourth (lockFile());
    EXPECT_EQ (fourth.getSlot(), 0);

    // Every slot held: a copy holds none.
    juce::OwnedArray<TreskSessionSlots> many;
    // Three copies already hold slots 0 to 2, so of maxSlots more the last three find nothing free
    // and get -1.
    while (many.size() < TreskSessionSlots::maxSlots)
        many.add (new TreskSessionSlots (lockFile()));
    EXPECT_EQ (many.getLast()->getSlot(), -1);
}

TEST_F (TreskSessionSlotsTest, WhereNothingCanBeLockedACopyKeepsItsPanelsAsIfAlone)
{
    // The lock file's folder is a regular file: no lock can be made there.
    const auto blocker = home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    TreskSessionSlots first (blocker.getChildFile ("copies.lock"));
    TreskSessionSlots second (blocker.getChildFile ("copies.lock"));
    EXPECT_EQ (first.getSlot(), 0);
    EXPECT_EQ (second.getSlot(), 0);

    // Without locks there is no telling whether the copy of slot 1 has ended, so the slot is left
    // alone although its key is listed.
    second.takeEnded ({ "TRESK_FILTER_STATE_1" });
    EXPECT_TRUE (second.getEnded().isEmpty());
}

TEST_F (TreskSessionSlotsTest, OnlyTheFreeSlotsOfEndedCopiesThatKeptPanelsAreTakenOver)
{
    std::vector<std::unique_ptr<TreskSessionSlots>> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back (std::make_unique<TreskSessionSlots> (lockFile()));

    // Not every key here counts: slot 4 has a value that can't be parsed, _04 is not how slot 4 is
    // written, _99 is beyond the last slot, and the window state is no session at all.
    const auto kept = values ({ { "TRESK_FILTER_STATE", tree ({ "treskAutoSave=1" }, { "A" }) },
                                { "TRESK_FILTER_STATE_2", tree ({}, { "Ended", "Ended too" }) },
                                { "TRESK_FILTER_STATE_3", tree ({}, { "Running" }) },
                                { "TRESK_FILTER_STATE_4", "not a tree" },
                                { "TRESK_FILTER_STATE_04", tree ({}, { "Odd key" }) },
                                { "TRESK_FILTER_STATE_99", tree ({}, { "Beyond" }) },
                                { "TRESK_WINDOW_STATE", "10 10 800 600" } });

    // Slot 1 ended with no panels, slot 2 after it kept two; 0 and 3 run on.
    copies[1].reset();
    copies[2].reset();

    TreskSessionSlots starting (lockFile());
    ASSERT_EQ (starting.getSlot(), 1);
    starting.takeEnded (kept.getAllKeys());
    // takeEnded is given keys alone, so slot 4 is taken in spite of its value. Slots 0 and 3 are
    // locked by running copies, and slot 1 is this copy's own.
    EXPECT_EQ (starting.getEnded(), juce::Array<int> ({ 2, 4 }));

    // A copy beside the first: the global settings, no panels of the first
    // copy, its own (none) and the ended copy's, numbered after them.
    auto state = starting.restore (kept, true);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("treskAutoSave"), "1");
    EXPECT_NE (state->getChildByName ("uiWindowManager"), nullptr);
    EXPECT_EQ (panelsOf (state.get()), juce::StringArray ({ "Ended@0", "Ended too@1" }));

    // Slot 4 held no panels: it is let go at once.
    EXPECT_EQ (starting.getEnded(), juce::Array<int> ({ 2 }));
    TreskSessionSlots later (lockFile());
    // Slots 0 to 3 are all held now, 2 by the takeover, so the freed slot 4 is the lowest.
    EXPECT_EQ (later.getSlot(), 4);
    later.takeEnded (kept.getAllKeys());
    EXPECT_TRUE (later.getEnded().isEmpty()) << "slot 2 is held by the copy that took it over";
}

TEST_F (TreskSessionSlotsTest, ACopyOfOnePanelTakesNoSlotOver)
{
    const auto kept = values ({ { "TRESK_FILTER_STATE", "<panelState a=\"1\"/>" },
                                { "TRESK_FILTER_STATE_1", tree ({}, { "Ended" }) } });

    TreskSessionSlots first (lockFile());
    first.takeEnded (kept.getAllKeys());
    ASSERT_EQ (first.getEnded(), juce::Array<int> ({ 1 }));

    // With false for keeping panels the state comes from the first key as it is, and the slots
    // taken over are let go, so their panels stay for a copy that can use them.
    auto state = first.restore (kept, false);
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->hasTagName ("panelState"));
    EXPECT_TRUE (first.getEnded().isEmpty());

    TreskSessionSlots next (lockFile());
    EXPECT_EQ (next.getSlot(), 1);
}

//==============================================================================
TEST_F (TreskSessionSlotsTest, WhatACopyRestoresDependsOnItsSlot)
{
    const auto main = tree ({ "treskAutoSave=0" }, { "A", "B" });
    // ended lists the slots taken over. restored false means that a null state is expected, which
    // differs from a state with no panels: a copy beside the first gets the settings even when it
    // has no panels of its own.
    struct Row
    {
        const char* what;
        juce::StringPairArray file;
        int slot;
        juce::Array<int> ended;
        bool keepsPanels;
        bool restored;
        juce::StringArray panels;
    };

    // Own panels come first and those of ended slots follow with running numbers: A and B take 0
    // and 1, so C, kept in slot 2 as number 0, becomes C@2. Slot 1 gets neither the first copy's
    // panels nor those of slot 2, which is not in its ended list. The last row keeps no panels, so
    // it gets the first key whole even from slot 3.
    const Row rows[] {
        { "the first copy", values ({ { "TRESK_FILTER_STATE", main } }), 0, {}, true, true, { "A@0", "B@1" } },
        { "the first copy, with an ended copy's panels",
          values ({ { "TRESK_FILTER_STATE", main }, { "TRESK_FILTER_STATE_2", tree ({}, { "C" }) } }),
          0, { 2 }, true, true, { "A@0", "B@1", "C@2" } },
        { "a copy beside it", values ({ { "TRESK_FILTER_STATE", main }, { "TRESK_FILTER_STATE_1", tree ({}, { "D" }) } }),
          1, {}, true, true, { "D@0" } },
        { "a copy beside it, for the first time", values ({ { "TRESK_FILTER_STATE", main } }), 1, {}, true, true, {} },
        { "a copy beside it, with its own slot's panels on another copy's key",
          values ({ { "TRESK_FILTER_STATE", main }, { "TRESK_FILTER_STATE_2", tree ({}, { "C" }) } }), 1, {}, true, true, {} },
        { "the very first start", values ({}), 0, {}, true, false, {} },
        { "the first start after copies that ended beside none",
          values ({ { "TRESK_FILTER_STATE_1", tree ({}, { "D" }) } }), 0, { 1 }, true, true, { "D@0" } },
        { "a kept state that is no XML", values ({ { "TRESK_FILTER_STATE", "<manager" } }), 0, {}, true, false, {} },
        { "one panel's program, in any slot", values ({ { "TRESK_FILTER_STATE", main } }), 3, {}, false, true, { "A@0", "B@1" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto state = TreskSessionSlots::stateToRestore (row.file, row.slot, row.ended, row.keepsPanels);
        ASSERT_EQ (state != nullptr, row.restored);
        if (state == nullptr)
            continue;

        EXPECT_EQ (panelsOf (state.get()), row.panels);
        if (row.file.containsKey ("TRESK_FILTER_STATE"))
            EXPECT_EQ (state->getStringAttribute ("treskAutoSave"), "0");
    }
}

TEST_F (TreskSessionSlotsTest, ACopyKeepsItsPanelsUnderItsSlotAndTheSettingsItChangedInTheFirstKey)
{
    // Both copies started from autoSave 1 and interval 300; another copy has
    // since changed the interval and kept it.
    const auto base = settingsOf (tree ({ "treskAutoSave=1", "treskAutoSaveInterval=300", "gone=x" }, {}));
    // Against base, this copy set autoSave to 0, left the interval at 300 and removed gone. The
    // file below has an interval of 60; only the differences are applied, so the result is 0, 60
    // and no gone.
    const auto mine = parse (tree ({ "treskAutoSave=0", "treskAutoSaveInterval=300" }, { "Mine" }));

    struct Row
    {
        const char* what;
        int slot;
        juce::Array<int> ended;
        juce::StringArray firstPanels, ownPanels;
    };

    // Slot 0 puts its panels in place of those in the first key. Slot 1 changes only the settings
    // there and writes its panels to its own key. With -1 the panels have no key to go to, yet the
    // settings are still merged.
    const Row rows[] {
        { "the first copy", 0, { 2 }, { "Mine@0" }, {} },
        { "a copy beside it", 1, { 2 }, { "Theirs@0" }, { "Mine@0" } },
        { "a copy when every slot is held", -1, {}, { "Theirs@0" }, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto file = values ({ { "TRESK_FILTER_STATE", tree ({ "treskAutoSave=1", "treskAutoSaveInterval=60", "gone=x" }, { "Theirs" }) },
                              { "TRESK_FILTER_STATE_2", tree ({}, { "Ended" }) },
                              { "TRESK_FILTER_STATE_3", tree ({}, { "Running" }) },
                              { "TRESK_WINDOW_STATE", "1 2 3 4" } });

        TreskSessionSlots::keepState (file, row.slot, row.ended, true, mine, base);

        // What this copy changed goes in, what the other copy changed stays.
        const auto settings = settingsOf (file["TRESK_FILTER_STATE"]);
        EXPECT_EQ (settings["treskAutoSave"], "0");
        EXPECT_EQ (settings["treskAutoSaveInterval"], "60");
        EXPECT_FALSE (settings.containsKey ("gone"));

        EXPECT_EQ (panelsOf (file, "TRESK_FILTER_STATE"), row.firstPanels);
        EXPECT_EQ (panelsOf (file, TreskSessionSlots::keyOf (1)), row.ownPanels);
        // A slot that was taken over loses its key when the new owner keeps its state, or its
        // panels would come back a second time. Slot 3 is not in ended and stays as it is.
        EXPECT_EQ (file.containsKey ("TRESK_FILTER_STATE_2"), row.ended.isEmpty());
        EXPECT_EQ (panelsOf (file, "TRESK_FILTER_STATE_3"), juce::StringArray ({ "Running@0" }));
        EXPECT_EQ (file["TRESK_WINDOW_STATE"], "1 2 3 4");
    }
}

TEST_F (TreskSessionSlotsTest, ACopyBesideTheFirstWithoutPanelsLeavesNoKeyAndMakesNoFirstKeyForNothing)
{
    const auto base = settingsOf (tree ({ "treskAutoSave=1" }, {}));

    auto file = values ({ { "TRESK_FILTER_STATE_1", tree ({}, { "Closed since" }) } });
    // Having no panels removes the copy's own key, so those closed since don't come back. The
    // setting is the same as in base, so there is nothing to merge and no first key is made.
    TreskSessionSlots::keepState (file, 1, {}, true, parse (tree ({ "treskAutoSave=1" }, {})), base);
    EXPECT_FALSE (file.containsKey ("TRESK_FILTER_STATE_1"));
    EXPECT_FALSE (file.containsKey ("TRESK_FILTER_STATE"));

    // A changed setting makes the first key, without panels.
    TreskSessionSlots::keepState (file, 1, {}, true, parse (tree ({ "treskAutoSave=0" }, {})), base);
    EXPECT_EQ (settingsOf (file["TRESK_FILTER_STATE"])["treskAutoSave"], "0");
    EXPECT_TRUE (panelsOf (file, "TRESK_FILTER_STATE").isEmpty());
}

TEST_F (TreskSessionSlotsTest, OnePanelsProgramIsKeptByTheFirstCopyOnly)
{
    const auto program = parse ("<panelState treskAutoSave=\"0\"/>");

    for (int slot : { 0, 1, -1 })
    {
        SCOPED_TRACE (slot);
        auto file = values ({ { "TRESK_FILTER_STATE", "<panelState treskAutoSave=\"1\"/>" } });
        // A single panel's state is not merged: slots 1 and -1 write nothing, not even the setting
        // in which they differ, and add no key of their own.
        TreskSessionSlots::keepState (file, slot, {}, false, program, {});
        EXPECT_EQ (file["TRESK_FILTER_STATE"], slot == 0 ? "<panelState treskAutoSave=\"0\"/>" : "<panelState treskAutoSave=\"1\"/>");
        EXPECT_EQ (file.size(), 1);
    }
}

TEST_F (TreskSessionSlotsTest, SessionKeysNameSlotsOnlyInTheirOwnForm)
{
    struct Row { const char* key; int slot; };
    // 31 is the highest slot. A key names a slot only in the exact form keyOf writes: slot 0 has
    // no number, and leading zeros, other characters, a minus sign or lower case give -1.
    const Row rows[] { { "TRESK_FILTER_STATE", 0 }, { "TRESK_FILTER_STATE_1", 1 }, { "TRESK_FILTER_STATE_31", 31 },
                       { "TRESK_FILTER_STATE_32", -1 }, { "TRESK_FILTER_STATE_0", -1 }, { "TRESK_FILTER_STATE_01", -1 },
                       { "TRESK_FILTER_STATE_", -1 }, { "TRESK_FILTER_STATE_1x", -1 }, { "TRESK_FILTER_STATE_-1", -1 },
                       { "TRESK_WINDOW_STATE", -1 }, { "tresk_filter_state", -1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (TreskSessionSlots::slotOf (row.key), row.slot);
        if (row.slot >= 0)
            EXPECT_EQ (TreskSessionSlots::keyOf (row.slot), juce::String (row.key));
    }
}

//==============================================================================
TEST_F (TreskSessionSlotsTest, CopiesSharingTheSettingsFileWriteOnlyWhatEachChanged)
{
    // Both are open before either saves, so each starts from the same file and knows nothing of
    // the other's values.
    TreskSettingsStore first ("TreskX"), second ("TreskX");
    auto& a = *first.getUserSettings();
    auto& b = *second.getUserSettings();

    a.setValue ("TRESK_WINDOW_STATE", "1 1 800 600");
    b.setValue ("other", "b");
    ASSERT_TRUE (first.saveIfNeeded());
    ASSERT_TRUE (second.saveIfNeeded());
    EXPECT_EQ (b.getValue ("TRESK_WINDOW_STATE"), "1 1 800 600") << "a save reads what the others wrote";

    // A value the first removes goes; one it never touched stays as the second wrote it.
    a.removeValue ("TRESK_WINDOW_STATE");
    ASSERT_TRUE (first.saveIfNeeded());
    b.setValue ("other", "b2");
    // b still holds the window state it read during its last save. It never changed that value, so
    // this save must not bring back what the first store removed.
    ASSERT_TRUE (second.saveIfNeeded());

    TreskSettingsStore reopened ("TreskX");
    EXPECT_FALSE (reopened.getUserSettings()->containsKey ("TRESK_WINDOW_STATE"));
    EXPECT_EQ (reopened.getUserSettings()->getValue ("other"), "b2");
}

TEST_F (TreskSessionSlotsTest, TwoRunningCopiesPanelsComeBackWhicheverQuitsLast)
{
    const auto settings = juce::StringArray ({ "treskAutoSave=1" });

    for (bool secondQuitsFirst : { true, false })
    {
        SCOPED_TRACE (secondQuitsFirst ? "the second copy quits first" : "the first copy quits first");
        // Otherwise the second round would start with the panels kept by the first.
        settingsHome().deleteRecursively();

        auto first = std::make_unique<TreskSettingsStore> ("TreskX");
        first->takeSession (true);
        first->sessionRestored (settingsOf (tree (settings, {})));
        auto second = std::make_unique<TreskSettingsStore> ("TreskX");
        // The first store has kept nothing yet, so there is no state to restore.
        EXPECT_EQ (second->takeSession (true), nullptr);
        second->sessionRestored (settingsOf (tree (settings, {})));

        // Each keeps its panels now and then, and when it quits.
        ASSERT_TRUE (first->keepSession (parse (tree (settings, { "Drums" }))));
        ASSERT_TRUE (second->keepSession (parse (tree (settings, { "Tresk Panel3" }))));

        auto quit = [] (std::unique_ptr<TreskSettingsStore>& store, const juce::String& panel)
        {
            EXPECT_TRUE (store->keepSession (parse (tree ({ "treskAutoSave=1" }, { panel }))));
            store.reset();
        };

        if (secondQuitsFirst)
        {
            quit (second, "Tresk Panel3");
            quit (first, "Drums");
        }
        else
        {
            quit (first, "Drums");
            quit (second, "Tresk Panel3");
        }

        TreskSettingsStore next ("TreskX");
        auto state = next.takeSession (true);
        // Both slots are free, so the new copy gets slot 0 and takes slot 1 over. Drums leads in
        // both rounds, since the order follows the slots and not the quitting.
        EXPECT_EQ (panelsOf (state.get()), juce::StringArray ({ "Drums@0", "Tresk Panel3@1" }));

        // Once the next start kept them, they are its own.
        next.sessionRestored (settingsOf (tree (settings, {})));
        ASSERT_TRUE (next.keepSession (parse (tree (settings, { "Drums", "Tresk Panel3" }))));
        const auto& file = next.getUserSettings()->getAllProperties();
        EXPECT_EQ (panelsOf (file, "TRESK_FILTER_STATE"), juce::StringArray ({ "Drums@0", "Tresk Panel3@1" }));
        // The panels are in the first key now; if this one stayed, the next start would add Tresk
        // Panel3 again.
        EXPECT_FALSE (file.containsKey ("TRESK_FILTER_STATE_1"));
    }
}

TEST_F (TreskSessionSlotsTest, AKilledCopysLastKeptPanelsComeBackAndASecondCopyDoesNotDuplicateThem)
{
    const auto settings = juce::StringArray ({ "treskAutoSave=1" });
    TreskSettingsStore first ("TreskX");
    first.takeSession (true);
    first.sessionRestored (settingsOf (tree (settings, {})));
    ASSERT_TRUE (first.keepSession (parse (tree (settings, { "Drums" }))));

    // A copy beside it kept a panel, then ended without a word (its slot
    // is let go as the kernel lets go of a killed process's locks).
    {
        // Ends with the block, without a last keepSession, so the file has only what it kept
        // before, under slot 1.
        TreskSettingsStore killed ("TreskX");
        killed.takeSession (true);
        killed.sessionRestored (settingsOf (tree (settings, {})));
        ASSERT_TRUE (killed.keepSession (parse (tree (settings, { "Kept" }))));
    }

    // A copy started while the first runs takes the ended copy's panels over,
    // and none of the first copy's.
    TreskSettingsStore next ("TreskX");
    // Slot 0 is locked by first, so next gets the freed slot 1 and reads Kept from there, while
    // Drums stays with its running copy.
    EXPECT_EQ (panelsOf (next.takeSession (true).get()), juce::StringArray ({ "Kept@0" }));
    next.sessionRestored (settingsOf (tree (settings, {})));

    TreskSettingsStore third ("TreskX");
    EXPECT_TRUE (panelsOf (third.takeSession (true).get()).isEmpty()) << "the panels are taken over once";
}

TEST_F (TreskSessionSlotsTest, ACopyThatHandsItsSessionOverKeepsNothingMore)
{
    const auto settings = juce::StringArray ({ "treskAutoSave=1" });
    TreskSettingsStore old ("TreskX");
    old.takeSession (true);
    old.sessionRestored (settingsOf (tree (settings, {})));
    ASSERT_TRUE (old.keepSession (parse (tree (settings, { "Drums" }))));
    // Lets go of slot 0 while the object lives on; without it the restarted copy would get slot 1
    // and find no panels.
    old.endSession();

    // The restarted copy starts while the old one still runs, in its place.
    TreskSettingsStore restarted ("TreskX");
    EXPECT_EQ (panelsOf (restarted.takeSession (true).get()), juce::StringArray ({ "Drums@0" }));
    ASSERT_NE (restarted.getSession(), nullptr);
    EXPECT_EQ (restarted.getSession()->getSlot(), 0);
    restarted.sessionRestored (settingsOf (tree (settings, {})));

    // Returns true although nothing is written: the old copy has no failure to report, but it must
    // not overwrite what now belongs to the restarted one.
    EXPECT_TRUE (old.keepSession (parse (tree (settings, { "Drums", "Late" }))));
    TreskSettingsStore reader ("TreskX");
    EXPECT_EQ (panelsOf (reader.getUserSettings()->getAllProperties(), "TRESK_FILTER_STATE"),
               juce::StringArray ({ "Drums@0" }));
    // One key in all: Late has not gone to another slot's key either.
    EXPECT_EQ (reader.getUserSettings()->getAllProperties().size(), 1);
}
