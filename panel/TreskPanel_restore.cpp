#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

void TreskPanel::prepareForSave (TreskPanelFileType kind, const juce::File& target)
{
    if (luaManager != nullptr)
    {
        auto& methods = luaManager->getMethodManager();
        if (auto* method = methods.getMethod (getProperty (TreskIds::luaPanelSaved).toString()))
            if (method->isValid())
                methods.call (method, (double) kind, target);
    }

    for (int i = 0; i < getNumModulators(); ++i)
        getModulatorByIndex (i)->getProcessor().handleUpdateNowIfNeeded();
}
