#include "lua/TreskLuaManager.h"

#include "app/TreskLog.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

TreskLuaManager::TreskLuaManager (TreskPanel& p)
    : panel (p), managerTree (TreskIds::luaManager)
{
    luaDisabled = (bool) panel.getOwner().getManagerTree().getProperty (TreskIds::treskLuaDisabled, false);
    methodManager = std::make_unique<TreskLuaMethodManager> (*this);
    managerTree.appendChild (methodManager->getManagerTree(), nullptr);

    if (luaDisabled)
        TreskLog::log ("TreskLuaManager::ctor, lua is disabled", TreskLog::Info);
}

TreskLuaManager::~TreskLuaManager() = default;
