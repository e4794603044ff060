#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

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
