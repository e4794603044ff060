#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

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

    static constexpr int saveDelayMs = 250;

private:
    juce::String name;
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> userSettings;

    JUCE_DECLARE_NON_COPYABLE (TreskSettingsStore)
};
