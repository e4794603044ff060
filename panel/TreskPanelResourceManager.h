#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskPanel;
struct lua_State;

/** A panel's resources (images, fonts, audio, data) and their tree
    `panelResources`; import and loading come with the resource support. */
class TreskPanelResourceManager
{
public:
    explicit TreskPanelResourceManager (TreskPanel& owner);

    juce::ValueTree& getResourcesTree() { return resourcesTree; }

    /** Registers "TreskPanelResourceManager". */
    static void wrapForLua (lua_State* L);

private:
    TreskPanel& owner;
    juce::ValueTree resourcesTree;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelResourceManager)
};
