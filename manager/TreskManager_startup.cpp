/*
 * Brings a manager to a state it can run from, either with plain defaults or from an embedded
 * panel. Both ways create the settings store, overwrite entries of the manager tree with fixed
 * values and queue a later call that applies the autosave and log settings. The embedded way first
 * decodes a panel into instanceTree, because its defaults are partly read from there, then imports
 * resources and adds the panel. A marker file beside the settings file, written once the panel is
 * up, lets later starts skip the import. InitEmbeddedInstance() reports errors as text, and an
 * empty string means success.
 */
#include "manager/TreskManager.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskZlib.h"
#include "lua_api/TreskNative.h"
#include "manager/TreskLinux.h"
#include "manager/TreskManagerWindows.h"
#include "manager/TreskSettingsStore.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"
#include "foundation/TreskNumbers.h"

#include <iostream>

void TreskManager::createSettingsStore()
{
    // Assignment alone would build the new store while the old one still lives. Resetting first
    // lets the old store save its settings and let go of its session slot before another takes its
    // place.
    settingsStore.reset();
    settingsStore = std::make_unique<TreskSettingsStore> (getInstanceName());
}

// Null until a store exists. The pointer belongs to the store, so it must not be held across
// another createSettingsStore().
juce::PropertiesFile* TreskManager::getGlobalSettings()
{
    return settingsStore != nullptr ? settingsStore->getUserSettings() : nullptr;
}

// Overwrites a value that is already there, without undo, so it must run before any kept value is
// put into the tree.
void TreskManager::writeDefault (const juce::Identifier& property, const juce::var& value)
{
    managerTree.setProperty (property, value, nullptr);
}

void TreskManager::postStartupSettings()
{
    // The flag is set and tested in one step, so a second call queues nothing, even after the
    // first queued call has run.
    if (std::exchange (startupSettingsPosted, true))
        return;

    // The call runs later on the message thread and reads the tree as it is then, so a value
    // restored in the meantime wins over the default. The weak reference covers a manager deleted
    // before its turn comes.
    juce::MessageManager::callAsync ([self = juce::WeakReference<TreskManager> (this)]
    {
        if (self != nullptr)
            self->applyStartupSettings();
    });
}

void TreskManager::applyStartupSettings()
{
    applyAutoSave();

    if (auto* l = getLog())
    {
        // Without the property the log keeps the options it already has.
        if (managerTree.hasProperty (TreskIds::treskLogOptions))
            l->setOptions (TreskNumbers::toInt (managerTree.getProperty (TreskIds::treskLogOptions), 6014));

        // Only ever switched on here: a file log the overrides started stays.
        if ((bool) managerTree.getProperty (TreskIds::treskLogToFile))
            l->setLogToFile (true);
    }
}

void TreskManager::attachToTree()
{
    // Listening starts before the children are added, so their arrival is reported to this manager
    // too.
    managerTree.addListener (this);

    // A ValueTree refers to shared data, so the device manager's later changes show up under
    // managerTree. The index test lets this method run again without adding the child twice.
    if (managerTree.indexOf (midiDeviceManager->getTree()) < 0)
        managerTree.appendChild (midiDeviceManager->getTree(), nullptr);

    if (windows != nullptr && managerTree.indexOf (windows->getManagerTree()) < 0)
        managerTree.appendChild (windows->getManagerTree(), nullptr);
}

//==============================================================================
void TreskManager::setDefaults()
{
    createSettingsStore();

    const int os = (int) juce::SystemStats::getOperatingSystemType();
    const bool macOS = os >= 271 && os <= 273;

    writeDefault (TreskIds::treskLogToFile, false);
    writeDefault (TreskIds::treskLuaDebug, false);
    writeDefault (TreskIds::treskVersionSeparator, "_");
    writeDefault (TreskIds::treskVersionCompressed, false);
    writeDefault (TreskIds::treskMidiMonInputBufferSize, 8192);
    writeDefault (TreskIds::treskMidiMonOutputBufferSize, 8192);
    writeDefault (TreskIds::treskLuaDisabled, false);
    writeDefault (TreskIds::treskOverwriteResources, true);
    writeDefault (TreskIds::treskAutoSave, true);
    writeDefault (TreskIds::treskAutoSaveInterval, 300);
    writeDefault (TreskIds::treskLogOptions, 6014);
    writeDefault (TreskIds::treskPropertiesAreURLs, true);
    writeDefault (TreskIds::treskNativeAlerts, false);
    // False when the reported system type is 271, 272 or 273, and true for any other value.
    writeDefault (TreskIds::treskNativeFileDialogs, ! macOS);
    writeDefault (TreskIds::treskFontSizeBaseValue, 14.0);
    writeDefault (TreskIds::treskScrollbarThickness, 16.0);
    writeDefault (TreskIds::treskMenuBarHeight, 24);
    writeDefault (TreskIds::treskTabBarDepth, 24);
    writeDefault (TreskIds::treskPropertyLineheightBaseValue, 36);
    writeDefault (TreskIds::treskPropertyLineImprovedLegibility, false);
    writeDefault (TreskIds::uiLuaConsoleInputRemoveAfterRun, true);
    writeDefault (TreskIds::luaTreskSaveState, "-- None");
    writeDefault (TreskIds::luaTreskRestoreState, "-- None");

    std::cout << "typeOS: " << os << std::endl;

    postStartupSettings();
}

void TreskManager::setEmbeddedDefaults()
{
    // Needs instanceTree decoded beforehand. A panel without the property counts as
    // InstanceSingle.
    instanceMode = instanceTree.hasProperty (TreskIds::restricted) ? (int) instanceTree.getProperty (TreskIds::restricted)
                                                                   : (int) InstanceSingle;
    createSettingsStore();

    // Values shared with setDefaults() are written out in both methods, so a change to one usually
    // needs the same change in the other. This list has no URL, native dialog, font size or Lua
    // state entries, and adds treskWarningInBootstrapState.
    writeDefault (TreskIds::treskLogToFile, false);
    writeDefault (TreskIds::treskWarningInBootstrapState, false);
    writeDefault (TreskIds::treskLuaDebug, false);
    writeDefault (TreskIds::treskVersionSeparator, "_");
    writeDefault (TreskIds::treskVersionCompressed, false);
    writeDefault (TreskIds::treskMidiMonInputBufferSize, 8192);
    writeDefault (TreskIds::treskMidiMonOutputBufferSize, 8192);
    writeDefault (TreskIds::treskLuaDisabled, false);
    writeDefault (TreskIds::treskOverwriteResources, true);
    writeDefault (TreskIds::treskAutoSave, true);
    writeDefault (TreskIds::treskAutoSaveInterval, 300);
    writeDefault (TreskIds::treskLogOptions, 6014);
    writeDefault (TreskIds::treskScrollbarThickness, 16.0);
    writeDefault (TreskIds::treskMenuBarHeight, 24);
    writeDefault (TreskIds::treskTabBarDepth, 24);
    writeDefault (TreskIds::treskPropertyLineheightBaseValue, 36);
    writeDefault (TreskIds::treskPropertyLineImprovedLegibility, false);
    writeDefault (TreskIds::uiLuaConsoleInputRemoveAfterRun, true);

    if (isSingleInstance())
    {
        // A missing editor child gives an invalid tree whose properties read as empty text, so
        // such a panel ends up in the V4 branch below.
        const auto editorTree = instanceTree.getChildWithName (TreskIds::uiPanelEditor);
        const auto lookAndFeel = editorTree.getProperty (TreskIds::uiPanelLookAndFeel).toString();

        if (editorTree.getProperty (TreskIds::uiPanelLegacyMode).toString() == "1"
             || lookAndFeel == "V3" || lookAndFeel == "V2" || lookAndFeel == "V1")
        {
            // The older looks all end as V3: a panel that asks for V1 still gets "V3" here, as
            // does one with only the legacy flag set.
            writeDefault (TreskIds::treskLegacyMode, "1");
            writeDefault (TreskIds::treskLookAndFeel, "V3");
        }
        else
        {
            writeDefault (TreskIds::treskLegacyMode, "0");
            writeDefault (TreskIds::treskLookAndFeel, "V4");

            static const juce::StringArray schemes { "Light", "Grey", "Dark", "Midnight", "JetBlack", "YamDX", "AkAPC",
                                                     "AkMPC", "LexiBlue", "KurzGreen", "KorGrey", "KorGold",
                                                     "ArturOrange", "AiraGreen" };

            // "V4 Dark" gives the scheme "Dark". Plain "V4", or a name outside the list such as
            // "V4 Pink", writes no scheme at all. The comparison is case-sensitive.
            if (lookAndFeel.startsWith ("V4 ") && schemes.contains (lookAndFeel.substring (3)))
                writeDefault (TreskIds::treskColourScheme, lookAndFeel.substring (3));
        }
    }

    postStartupSettings();
}

//==============================================================================
juce::ValueTree TreskManager::decodeBlock (const juce::MemoryBlock& block)
{
    juce::MemoryBlock inflated;

    // Failure is reported as an invalid tree, so callers must test isValid() before they use the
    // result.
    if (! TreskZlib::decompress (block.getData(), block.getSize(), inflated, TreskFileLimits::maxFileSize))
        return {};

    return TreskBinaryTreeReader::read (inflated);
}

juce::String TreskManager::InitEmbeddedInstance()
{
    native = nativeFactory (*this);

    juce::MemoryBlock panelBlock;
    // A missing native object becomes a failed result, so the one check below covers both cases.
    // JUCE puts a default text in place of the empty one, and the result still counts as failed.
    const auto read = native != nullptr ? native->getDefaultPanel (panelBlock) : juce::Result::fail ({});

    if (read.failed())
    {
        // A copy that was cut or changed says so; a plain build says nothing.
        if (read.getErrorMessage().startsWith (TreskLinux::damagedPrefix()))
            TreskLog::log (read.getErrorMessage(), TreskLog::Error);

        return "InitEmbeddedInstance failed to initialize the OS Native object";
    }

    instanceTree = decodeBlock (panelBlock);
    if (! instanceTree.isValid())
        return "InitEmbeddedInstance instance data is invalid";

    // Has to follow the decoding, since it reads the mode and look from instanceTree, and precede
    // the next two steps, which use the settings store it creates for their marker file.
    setEmbeddedDefaults();

    const auto imported = ImportInstanceResources (*native);
    if (imported.failed())
        return imported.getErrorMessage();

    // A successful result has an empty message, which is what the caller receives when all went
    // well.
    return AddInstancePanel().getErrorMessage();
}

juce::Result TreskManager::ImportInstanceResources (TreskNative& nativeLayer)
{
    // The marker says an earlier start imported them already.
    if (settingsStore != nullptr)
    {
        // Called for its effect: it opens the settings file, moving an unreadable one aside,
        // before the marker next to it is looked up.
        settingsStore->getUserSettings();

        // Skipping counts as success and leaves instanceResourceList as it was. Deleting the
        // marker brings the import back at the next start.
        if (settingsStore->getResourceMarkerFile().existsAsFile())
            return juce::Result::ok();
    }

    juce::MemoryBlock resourceBlock;
    if (nativeLayer.getDefaultResources (resourceBlock).failed())
        return juce::Result::fail ("ImportInstanceResources getDefaultResources() failed");

    instanceResourceList = decodeBlock (resourceBlock);
    if (! instanceResourceList.isValid())
        return juce::Result::fail ("ImportInstanceResources got some data but couldn't understand it");

    return juce::Result::ok();
}

juce::Result TreskManager::AddInstancePanel()
{
    if (! instanceTree.isValid())
        return juce::Result::fail ("AddInstancePanel failed, the decoded instance tree is invalid");

    auto panel = std::make_unique<TreskPanel> (*this, getInstanceName());
    // The size is read before the panel is added, so the first panel gets index 0.
    panel->getObjectTree().setProperty (TreskIds::panelIndex, panels.size(), nullptr);
    panels.add (panel.get());

    const auto error = panel->restoreState (instanceTree);

    if (error.isNotEmpty())
    {
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                          "AddInstancePanel failed to restore the state of the panel", { "OK" });
        // The panel is listed in panels as well, so the unique_ptr gives it up and leaves it to
        // deletePanel() below. The loop clears every listed panel, not just the failed one, and
        // ends only because deletePanel() shortens the list.
        panel.release();

        while (! panels.isEmpty())
            deletePanel (panels.getLast());

        return juce::Result::fail (error);
    }

    // Ownership passes on here, so panel must not be used afterwards.
    showPanel (std::move (panel));

    // Only a panel that came up with its resources stops the next import.
    if (settingsStore != nullptr)
    {
        const auto marker = settingsStore->getResourceMarkerFile();
        // A folder that exists already counts as created. If the folder or the marker can't be
        // made, the start still succeeds and the next one imports the resources again.
        if (marker.getParentDirectory().createDirectory())
            marker.create();
    }

    return juce::Result::ok();
}
