#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panel/TreskPanelResource.h"

class TreskPanel;
struct lua_State;

/** A panel's resources, the folder that holds their data files and the tree
    `panelResources` that the panel file stores. */
class TreskPanelResourceManager
{
public:
    explicit TreskPanelResourceManager (TreskPanel& owner);
    ~TreskPanelResourceManager();

    TreskPanel& getOwner() { return owner; }
    juce::ValueTree& getResourcesTree() { return resourcesTree; }

    /** The folder of the data files; none while the panel's identifier names
        no usable folder. */
    const juce::File& getResourceDirectory() const noexcept { return resourceDirectory; }

    /** Moves to the folder of the panel's current `panelUID`. */
    void updateResourceDirectory();

    juce::Result addResource (const juce::File& file, const juce::String& name = {});
    juce::Result removeResource (int index);
    juce::Result removeResource (TreskPanelResource* resource);
    juce::Result importResource (const juce::ValueTree& entry);
    juce::Result importExportedResources (const juce::ValueTree& exportList);
    void restoreState (const juce::ValueTree& savedResources);
    void restoreSourceFiles (const juce::ValueTree& savedResources);

    TreskPanelResource* getResource (const juce::String& name);
    TreskPanelResource* getResource (int index);
    int getNumResources() const { return resources.size(); }
    int getResourceIndex (const juce::String& name) const;
    juce::Image getResourceAsImage (const juce::String& name);
    juce::Font getResourceAsFont (const juce::String& name);
    juce::Array<TreskPanelResource*> getResourcesCopy() const;
    bool resourceExists (const juce::File& file) const;
    int guessResourceType (const juce::File& file);

    juce::AudioFormatManager& getAudioFormatManager();

    /** The panel folder's "resources" subfolder, where source files of
        resources are looked for; none while the panel has no file. */
    juce::File getResourcesFolder() const;
    /** Registers "TreskPanelResourceManager". */
    static void wrapForLua (lua_State* L);

private:
    bool overwriteResources();
    void deleteOldDirectory (const juce::File& oldDirectory);

    TreskPanel& owner;
    juce::ValueTree resourcesTree;
    juce::File resourceDirectory;
    juce::OwnedArray<TreskPanelResource> resources;
    juce::WeakReference<TreskPanelResource> lastUsed;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelResourceManager)
};
