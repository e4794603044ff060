/*
 * Re-parents a node of the manager's tree by removing and appending it, and holds that node in a
 * file-wide variable meanwhile. Tree listeners run inside both calls, so isMoving can answer them
 * there.
 */
#include "lua/TreskLuaMethodMover.h"

#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"

namespace
{
    // The node between its removal and its re-insertion; moves never nest.
    juce::ValueTree nodeInTransit;
}

bool TreskLuaMethodMover::move (TreskLuaMethodManager& manager, juce::ValueTree node, juce::ValueTree target)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    const auto& root = manager.getManagerTree();
    const bool nodeBelowRoot = (node.hasType (TreskIds::luaMethod) || node.hasType (TreskIds::luaMethodGroup))
                               && node.isAChildOf (root);
    const bool targetInRoot = target == root || (target.hasType (TreskIds::luaMethodGroup) && target.isAChildOf (root));

    // isAChildOf looks at every depth, so this also keeps a group from being hung under its own
    // descendant.
    if (! nodeBelowRoot || ! targetInRoot || target == node || target.isAChildOf (node) || nodeInTransit.isValid())
        return false;

    nodeInTransit = node;
    node.getParent().removeChild (node, nullptr);
    target.appendChild (node, nullptr);
    // Cleared before the manager is told, so isMoving is already false there.
    nodeInTransit = {};

    manager.luaManagerChanged();
    return true;
}

bool TreskLuaMethodMover::isMoving (const juce::ValueTree& tree)
{
    return nodeInTransit.isValid() && tree == nodeInTransit;
}
