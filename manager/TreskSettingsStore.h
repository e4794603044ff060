#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class TreskSessionSlots;

/** The per-user settings file of one instance: the framework's binary
    properties file "<name>.settings" in the folder "<name>" of the user's
    configuration folder, saved 250 ms after a change. The file is opened on
    first use and closed (saved when it changed) with the store. */
class TreskSettingsStore
{
public:
    /** The instance name is made a legal file name first (see getLegalName). */
    explicit TreskSettingsStore (const juce::String& instanceName);
    ~TreskSettingsStore();

    /** The open user settings, opening the file when needed. */
    juce::PropertiesFile* getUserSettings();

    /** Whether the user settings are open. */
    bool isOpen() const noexcept { return userSettings != nullptr; }

    /** Saves the open file now when it has unsaved changes. */
    bool saveIfNeeded();
    void closeFiles();

    const juce::String& getName() const noexcept { return name; }

    /** Where the user settings file lies, whether it exists or not. */
    juce::File getSettingsFile() const;

    /** The file beside the settings file that stops the embedded resources
        from being imported again. */
    juce::File getResourceMarkerFile() const;

    /** The name without the characters " # @ , ; : < > * ^ | ? \ /, cut to
        128 characters keeping an extension of up to 12; a name that is empty
        or only dots becomes "TreskX". */
    static juce::String getLegalName (const juce::String& instanceName);

    //==========================================================================
    /** The standalone program's session: takes this copy's slot of the kept
        session (see TreskSessionSlots) and returns the state to restore;
        nothing when there is none. With panels: the multi-panel mode, in
        which the state holds the open panels. Once only. */
    std::unique_ptr<juce::XmlElement> takeSession (bool keepsPanels);

    /** The global settings the copy has once its state is restored. */
    void sessionRestored (const juce::StringPairArray& properties);

    /** Writes the copy's state into the file now, with its other changes;
        false when the file could not be written. Without a session only
        the other changes are written. */
    bool keepSession (const juce::XmlElement& state);

    /** Lets go of the session for a copy started next; this copy keeps no
        state from then on. */
    void endSession();

    /** The session's slots; null before takeSession or after endSession. */
    TreskSessionSlots* getSession() const noexcept { return session.get(); }

    /** The file beside the settings file whose locks tell running copies apart. */
    juce::File getSessionLockFile() const;

    static constexpr int saveDelayMs = 250;

private:
    juce::String name;
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> userSettings;
    std::unique_ptr<TreskSessionSlots> session;
    bool sessionTaken = false;

    JUCE_DECLARE_NON_COPYABLE (TreskSettingsStore)
};
