#include "../panel/TreskPanelFixture.h"

#include "manager/TreskVstIndexMap.h"
#include "modulators/TreskModulator.h"

class TreskVstIndexMapTest : public TreskPanelTest {};

TEST_F (TreskVstIndexMapTest, RegistersOnlyExportedModulators)
{
    auto& panel = makePanel();
    TreskModulator exported (panel), hidden (panel);
    exported.setProperty (TreskIds::modulatorVstExported, true);

    TreskVstIndexMap map;
    EXPECT_EQ (map.getNextFreeIndex(), 0);

    map.addModulator (&hidden, 0);
    EXPECT_EQ (map.getModulator (0), nullptr);

    map.addModulator (&exported, 3);
    EXPECT_EQ (map.getModulator (3), &exported);
    EXPECT_EQ (map.getNextFreeIndex(), 4);

    map.addModulator (&exported, -1);         // keeps the registration
    EXPECT_EQ (map.getIndexOf (&exported), 3);

    map.addModulator (&exported, 1);          // replaces it
    EXPECT_EQ (map.getModulator (3), nullptr);
    EXPECT_EQ (map.getModulator (1), &exported);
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
    manager->addModulator (&a);
    EXPECT_EQ (manager->getModulators().size(), 1);
    manager->removeModulator (&a);
    EXPECT_TRUE (manager->getModulators().isEmpty());
    EXPECT_EQ (manager->getActivePanel(), nullptr);
}
