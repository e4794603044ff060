/*
 * Checks how modulators are registered under plugin parameter numbers, first on a bare
 * TreskVstIndexMap and then through the fixture's manager. The modulators are locals built on a
 * fixture panel, and the export property decides whether the map accepts them. The table test
 * replays short add and remove sequences, then compares lookups, the next free number and the host
 * parameter flag kept in the modulators' processors. The final test leaves the map alone and
 * changes properties, so the registration has to follow them by itself.
 */
#include "../panel/TreskPanelFixture.h"

#include "manager/TreskVstIndexMap.h"
#include "modulators/TreskModulator.h"

#include <algorithm>
#include <limits>

class TreskVstIndexMapTest : public TreskPanelTest {};

TEST_F (TreskVstIndexMapTest, RegistersOnlyExportedModulators)
{
    auto& panel = makePanel();
    TreskModulator exported (panel), hidden (panel);
    exported.setProperty (TreskIds::modulatorVstExported, true);

    TreskVstIndexMap map;
    EXPECT_EQ (map.getNextFreeIndex(), 0);

    // The export property was not set on this one, so the map ignores it although number 0 is
    // free.
    map.addModulator (&hidden, 0);
    EXPECT_EQ (map.getModulator (0), nullptr);

    map.addModulator (&exported, 3);
    EXPECT_EQ (map.getModulator (3), &exported);
    // The next free number is one past the largest used: 3 gives 4, even though 0 to 2 are unused.
    EXPECT_EQ (map.getNextFreeIndex(), 4);

    map.addModulator (&exported, -1);         // keeps the registration
    EXPECT_EQ (map.getIndexOf (&exported), 3);

    map.addModulator (&exported, 1);          // replaces it
    EXPECT_EQ (map.getModulator (3), nullptr);
    EXPECT_EQ (map.getModulator (1), &exported);
    // With 3 given up, the largest number in use is 1, so the next free number drops back to 2.
    EXPECT_EQ (map.getNextFreeIndex(), 2);

    map.removeModulator (&exported);
    EXPECT_EQ (map.getIndexOf (&exported), -1);
    EXPECT_EQ (map.getNextFreeIndex(), 0);
}

TEST_F (TreskVstIndexMapTest, ManagerListsModulatorsOnce)
{
    auto& panel = makePanel();
    TreskModulator a (panel);
    manager->addModulator (&a);
    // The repeated add must not create a second entry, or the single removal below would leave one
    // behind.
    manager->addModulator (&a);
    EXPECT_EQ (manager->getModulators().size(), 1);
    manager->removeModulator (&a);
    EXPECT_TRUE (manager->getModulators().isEmpty());
    EXPECT_EQ (manager->getActivePanel(), nullptr);
}

TEST_F (TreskVstIndexMapTest, RegistrationTable)
{
    auto& panel = makePanel();
    TreskModulator a (panel), b (panel), hidden (panel);
    a.setProperty (TreskIds::modulatorVstExported, true);
    b.setProperty (TreskIds::modulatorVstExported, true);
    // The order matters: the indices in the table's steps, lookups and host parameter lists refer
    // to this array, so 0 is a, 1 is b and 2 is the one not exported.
    TreskModulator* const mods[] = { &a, &b, &hidden };

    // A removal ignores the number; the table writes 0 there.
    struct Step { char op; int modulator; int number; };          // 'a'dd or 'r'emove
    struct Row
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::pair<int, int>> lookups;                  // number -> modulator (-1: none)
        int nextFree;
        std::vector<int> hostParameters;                           // the modulators found under their number
    };

    constexpr int maxInt = std::numeric_limits<int>::max();

    // Two modulators may share a number, and the lookup then gives the one added first. Adding it
    // again under that same number moves it behind the other. A registration under -1 can be
    // looked up and leaves 0 as the next free number. At the largest int the next free number
    // stays there, since one more would overflow.
    const Row rows[] = {
        { "empty map",                 {},                                        { { 0, -1 } },              0, {} },
        { "same number twice",         { { 'a', 0, 5 }, { 'a', 1, 5 } },          { { 5, 0 } },               6, { 0 } },
        { "the first one removed",     { { 'a', 0, 5 }, { 'a', 1, 5 }, { 'r', 0, 0 } }, { { 5, 1 } },         6, { 1 } },
        { "3 to 7",                    { { 'a', 0, 3 }, { 'a', 0, 7 } },          { { 3, -1 }, { 7, 0 } },    8, { 0 } },
        { "gaps below are not reused", { { 'a', 0, 3 }, { 'a', 1, 9 }, { 'r', 1, 0 } }, { { 3, 0 }, { 9, -1 } }, 4, { 0 } },
        { "not exported",              { { 'a', 2, 4 } },                         { { 4, -1 } },              0, {} },
        { "-1 keeps the number",       { { 'a', 0, 2 }, { 'a', 0, -1 } },         { { 2, 0 }, { -1, -1 } },   3, { 0 } },
        { "-1 first, then a number",   { { 'a', 0, -1 } },                        { { -1, 0 } },              0, { 0 } },
        { "... which replaces it",     { { 'a', 0, -1 }, { 'a', 0, 4 } },         { { -1, -1 }, { 4, 0 } },   5, { 0 } },
        { "again under its number: after the others", { { 'a', 0, 5 }, { 'a', 1, 5 }, { 'a', 0, 5 } }, { { 5, 1 } }, 6, { 1 } },
        { "the largest int",           { { 'a', 0, maxInt } },                    { { maxInt, 0 } },          maxInt, { 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TreskVstIndexMap map;
        // The processors outlive each row's map, so a flag set by an earlier row would otherwise
        // spoil a row that expects none.
        for (auto* m : mods)
            m->getProcessor().setHostParameterMirror (false);

        for (const auto& step : row.steps)
        {
            if (step.op == 'a')
                map.addModulator (mods[step.modulator], step.number);
            else
                map.removeModulator (mods[step.modulator]);
        }

        for (const auto& [number, expected] : row.lookups)
            EXPECT_EQ (map.getModulator (number), expected < 0 ? nullptr : mods[expected]) << number;

        EXPECT_EQ (map.getNextFreeIndex(), row.nextFree);
        // The mirrored value has to agree with the computed one after every sequence of steps.
        EXPECT_EQ (map.getNextFreeIndexMirror(), row.nextFree);
        EXPECT_FALSE (map.isRegistered (&hidden));

        // Being registered is not enough for the flag: in "same number twice" b is registered
        // under 5 as well, but a is found there, so b must not count as a host parameter.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (mods[i]->getProcessor().isHostParameter(),
                       std::find (row.hostParameters.begin(), row.hostParameters.end(), i) != row.hostParameters.end())
                << i;
    }
}

TEST_F (TreskVstIndexMapTest, ChangingTheNumberMovesTheRegistration)
{
    auto& panel = makePanel();
    TreskModulator m (panel);
    auto& map = manager->getVstIndexMap();

    m.setProperty (TreskIds::vstIndex, 3);
    EXPECT_FALSE (map.isRegistered (&m));        // not exported yet

    m.setProperty (TreskIds::modulatorVstExported, true);
    // The number is set once more because the attempt before the export left nothing in the map.
    m.setProperty (TreskIds::vstIndex, 3);
    m.setProperty (TreskIds::vstIndex, 7);
    EXPECT_EQ (map.getModulator (3), nullptr);
    EXPECT_EQ (map.getModulator (7), &m);
    EXPECT_EQ (map.getNextFreeIndex(), 8);
    EXPECT_EQ (map.getLargestUsedIndex(), 7);

    // The map belongs to the manager, which outlives this local modulator, so the entry is taken
    // out while the modulator still exists.
    map.removeModulator (&m);
}
