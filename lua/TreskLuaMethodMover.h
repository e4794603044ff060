#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskLuaMethodManager;

/** Moves a method or group node of a panel's methods tree into another group
    (or to the top level) while its method objects stay as they are, so that
    open code editors, callback links and refused source paths keep to them.
    The manager's listeners ask `isMoving` and leave a node in transit alone.
    Message thread only. */
class TreskLuaMethodMover
{
public:
    /** Appends the node to the target's children, without undo, and marks the
        panel changed. False, and nothing moves, unless the node is a method or
        group below the manager's root and the target is the root or a group
        below it that is neither the node nor inside it. */
    static bool move (TreskLuaMethodManager& manager, juce::ValueTree node, juce::ValueTree target);

    /** True while this very tree is being moved. */
    static bool isMoving (const juce::ValueTree& tree);
};
