#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

#include "lua/TreskLuaMethodManager.h"

class TreskPanel;

/** A panel's Lua engine: its method manager and its tree. The Lua state,
    the standard libraries and the script globals come with the script
    engine's own set-up. */
class TreskLuaManager
{
public:
    explicit TreskLuaManager (TreskPanel& panel);
    ~TreskLuaManager();

    TreskLuaMethodManager& getMethodManager() { return *methodManager; }
    juce::ValueTree& getLuaManagerTree() { return managerTree; }

    /** True when the global setting treskLuaDisabled was on at creation. */
    bool isLuaDisabled() const noexcept { return luaDisabled; }

    TreskPanel& getPanel() { return panel; }

private:
    TreskPanel& panel;
    juce::ValueTree managerTree;
    bool luaDisabled = false;
    std::unique_ptr<TreskLuaMethodManager> methodManager;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaManager)
};
