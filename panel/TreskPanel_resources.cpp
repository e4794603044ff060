#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "panel/TreskPanelResource.h"

juce::File TreskPanel::getPanelDirectory() const
{
    const auto path = getProperty (TreskIds::panelFilePath).toString();
    if (! path.startsWithChar ('/'))
        return {};

    const juce::File file (path);
    return TreskFiles::childOf (file.getParentDirectory(), file.getFileNameWithoutExtension());
}

void TreskPanel::resourcesChanged()
{
    if (getRestoreState())
        return;

    panelTree.setProperty (TreskIds::panelIsDirty, true, nullptr);
    updatePanelWindowTitle();
}

juce::File TreskPanel::getLuaMethodSourceFile (const juce::ValueTree& methodTree) const
{
    const auto path = methodTree.getProperty (TreskIds::luaMethodSourcePath).toString();

    if (path.startsWithChar ('/'))
        return juce::File (path);

    return TreskPanelResource::resolveRelativeSource (TreskFiles::childOf (getPanelDirectory(), "lua"), path);
}

void TreskPanel::luaManagerChanged()
{
    resourcesChanged();
}
