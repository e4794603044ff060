/*
 * Fills a panel's property tree with its starting values: version and author texts, MIDI routing,
 * OSC, script method slots, list options and freshly made ids. The writes all go through one small
 * lambda that passes the panel's undo manager along. Two groups depend on the host environment:
 * plug-in id replacement looks at the module's file extension, and the host MIDI settings are
 * written only when the program is not standalone.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "panel/TreskPanelUndoManager.h"

namespace
{
    // The same text is stored for MIDI devices, method slots, the modulator list columns and the
    // resources, so changing it changes the stored value of all of them.
    const char* const none = "-- None";

    // Builds one string of 64 entries parted by colons, "-1:-1:...:-1". With 63 separators that
    // makes 191 characters, and no colon stands at either end.
    juce::String defaultGlobalVariables()
    {
        juce::StringArray entries;
        for (int i = 0; i < 64; ++i)
            entries.add ("-1");
        return entries.joinIntoString (":");
    }
}

// Values already in the tree under these ids are replaced, so a saved state has to be applied
// after this call, not before it.
void TreskPanel::setDefaults (const juce::String&)
{
    // May be null; setProperty then still writes the value but records no undo step.
    auto* um = undoManager.get();
    // The var keeps the type of the literal it is given: 4 is stored as an int, true as a bool and
    // "" as a string. Keep the type when changing a default.
    auto set = [this, um] (const juce::Identifier& id, const juce::var& value) { panelTree.setProperty (id, value, um); };

    set (TreskIds::panelScheme, 4);
    set (TreskIds::panelShowDialogs, true);
    set (TreskIds::panelMessageTime, 2000);
    set (TreskIds::panelAuthorName, "");
    set (TreskIds::panelAuthorEmail, "");
    set (TreskIds::panelAuthorDonateUrl, "");
    set (TreskIds::panelAuthorUrl, "");
    set (TreskIds::panelAuthorDesc, "");
    set (TreskIds::panelVersionMajor, 1);
    set (TreskIds::panelVersionMinor, 0);
    set (TreskIds::panelVersionName, "");
    set (TreskIds::panelVendor, "");
    set (TreskIds::panelDevice, "");

    // Export settings: this is never macOS; plug-in ids are replaced only for
    // a module whose extension is exactly ".vst3" or ".dll".
    auto& host = TreskHostEnvironment::get();
    // The framework returns the extension with its dot and in its original case, so a module
    // ending in ".VST3" does not match and the property is left untouched.
    const auto extension = host.getModuleFile().getFileExtension();
    if (extension == ".vst3" || extension == ".dll")
        set (TreskIds::panelReplaceVst3PluginIds, 1);
    set (TreskIds::panelCertificateWinSelectPath, "");
    set (TreskIds::panelCertificateWinPassCode, "");

    set (TreskIds::panelPlugType, "Instrument|Synth");
    set (TreskIds::panelMidiSnapshotAfterLoad, false);
    set (TreskIds::panelMidiSnapshotAfterProgramChange, false);
    set (TreskIds::panelMidiSnapshotDelay, 10);
    set (TreskIds::panelMidiSnapshotShowProgress, false);
    set (TreskIds::panelMidiInputDevice, none);
    set (TreskIds::panelMidiInputChannelDevice, 1);
    set (TreskIds::panelMidiControllerDevice, none);
    set (TreskIds::panelMidiControllerChannelDevice, 1);
    set (TreskIds::panelMidiOutputDevice, none);
    set (TreskIds::panelMidiOutputChannelDevice, 1);

    // Host MIDI settings exist only when the panel runs inside a plug-in host.
    if (! host.isStandalone())
    {
        // In a standalone program these ids are not written at all. A property that was never set
        // reads as a void var, which converts to 0 or false, so the host output channel would read
        // as 0 there and not as 1.
        set (TreskIds::panelMidiInputFromHost, true);
        set (TreskIds::panelMidiInputChannelHost, 0);
        set (TreskIds::panelMidiInputFromHostCompare, true);
        set (TreskIds::panelMidiOutputToHost, false);
        set (TreskIds::panelMidiOutputChannelHost, 1);
        set (TreskIds::panelMidiThruH2H, false);
        set (TreskIds::panelMidiThruH2HChannelize, false);
        set (TreskIds::panelMidiThruH2D, false);
        set (TreskIds::panelMidiThruH2DChannelize, false);
        set (TreskIds::panelMidiThruD2H, false);
        set (TreskIds::panelMidiThruD2HChannelize, false);
    }

    set (TreskIds::panelMidiThruD2D, false);
    set (TreskIds::panelMidiThruD2DChannelize, false);
    set (TreskIds::panelMidiRealtimeIgnore, false);
    set (TreskIds::panelMidiInputThreadPriority, 7);
    set (TreskIds::panelMidiProgram, 0);
    set (TreskIds::panelMidiBankLsb, 0);
    set (TreskIds::panelMidiBankMsb, 0);
    set (TreskIds::panelMidiSendProgramChangeOnLoad, false);
    set (TreskIds::panelMidiProgramCalloutOnprogramChange, false);
    set (TreskIds::panelMidiMatchCacheSize, 32);
    set (TreskIds::panelMidiGlobalDelay, 0);
    set (TreskIds::panelMidiPauseOut, false);
    set (TreskIds::panelMidiPauseIn, false);
    set (TreskIds::panelOSCEnabled, false);
    // Outside the valid port range of 0 to 65535, so it cannot be mistaken for a chosen port.
    set (TreskIds::panelOSCPort, -1);
    set (TreskIds::panelOSCProtocol, 0);

    // The list holds addresses, which avoids copying the identifiers. A method slot missing from
    // it gets no default here.
    for (auto* id : { &TreskIds::luaPanelMidiChannelChanged, &TreskIds::luaPanelMidiReceived,
                      &TreskIds::luaPanelMidiMultiReceived, &TreskIds::luaPanelLoaded, &TreskIds::luaPanelBeforeLoad,
                      &TreskIds::luaPanelSaved, &TreskIds::luaPanelResourcesLoaded, &TreskIds::luaPanelProgramChanged,
                      &TreskIds::luaPanelGlobalChanged, &TreskIds::luaPanelMessageHandler,
                      &TreskIds::luaPanelModulatorValueChanged, &TreskIds::luaPanelSaveState,
                      &TreskIds::luaPanelRestoreState, &TreskIds::luaPanelMidiSnapshotPost,
                      &TreskIds::luaPanelMidiSnapshotPre, &TreskIds::luaAudioProcessBlock, &TreskIds::luaPanelOSCReceived })
        set (*id, none);

    // Cleared here; openPanel writes the real path into the tree it returns.
    set (TreskIds::panelFilePath, "");
    set (TreskIds::panelLastSaveDir, "");
    set (TreskIds::panelUID, generateUid (""));
    // Drawn separately for the instance and the manufacturer, and drawn again on each call, so
    // repeating the defaults gives the panel a new identity.
    set (TreskIds::panelInstanceUID, generateRandomId());
    set (TreskIds::panelInstanceManufacturerID, generateRandomId());
    set (TreskIds::panelModulatorListColumns, none);
    set (TreskIds::panelModulatorListCsvDelimiter, ",");
    set (TreskIds::panelModulatorListXmlRoot, "treskModulatorList");
    set (TreskIds::panelModulatorListXmlModulator, "treskModulator");
    set (TreskIds::panelModulatorListSortOption, true);
    set (TreskIds::panelGlobalVariables, defaultGlobalVariables());
    set (TreskIds::panelResources, none);
    set (TreskIds::panelPropertyDisplayIDs, false);
}
