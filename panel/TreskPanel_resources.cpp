/*
 * Works out where the panel's files lie on disk and marks the panel as changed when its resources
 * or scripts change.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "panel/TreskPanelResource.h"

juce::File TreskPanel::getPanelDirectory() const
{
    const auto path = getProperty (TreskIds::panelFilePath).toString();
    // Without an absolute path there is no folder to name, and the empty File says so.
    if (! path.startsWithChar ('/'))
        return {};

    const juce::File file (path);
    // For /music/Lead.panel this is the folder /music/Lead.
    return TreskFiles::childOf (file.getParentDirectory(), file.getFileNameWithoutExtension());
}

void TreskPanel::resourcesChanged()
{
    // Changes made by loading are not edits.
    if (getRestoreState())
        return;

    setDirty (true);
    updatePanelWindowTitle();
}

juce::File TreskPanel::getLuaMethodSourceFile (const juce::ValueTree& methodTree) const
{
    const auto path = methodTree.getProperty (TreskIds::luaMethodSourcePath).toString();

    // A home-folder form ("~...") names nothing: it would lead out of the folder.
    if (juce::File::isAbsolutePath (path))
        return path.startsWithChar ('/') ? juce::File (path) : juce::File();

    return TreskPanelResource::resolveRelativeSource (getLuaDirectory(), path);
}

void TreskPanel::luaManagerChanged()
{
    resourcesChanged();
}
