#include "manager/TreskSettingsStore.h"

#include "app/TreskHostEnvironment.h"

TreskSettingsStore::TreskSettingsStore (const juce::String& instanceName)
    : name (getLegalName (instanceName))
{
    options.applicationName = name;
    options.folderName = name;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.millisecondsBeforeSaving = saveDelayMs;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
}

TreskSettingsStore::~TreskSettingsStore()
{
    closeFiles();
}

juce::String TreskSettingsStore::getLegalName (const juce::String& instanceName)
{
    const auto legal = juce::File::createLegalFileName (instanceName);

    // "." and ".." name folders of their own: they would move the file.
    if (legal.isEmpty() || legal.containsOnly ("."))
        return "TreskX";

    return legal;
}

juce::File TreskSettingsStore::getSettingsFile() const
{
    const auto folder = TreskHostEnvironment::get().getSettingsFolder().getParentDirectory().getChildFile (name);
    return folder.getChildFile (name + options.filenameSuffix);
}

juce::File TreskSettingsStore::getResourceMarkerFile() const
{
    return getSettingsFile().getSiblingFile (".delete_me_to_reload_resources");
}

juce::PropertiesFile* TreskSettingsStore::getUserSettings()
{
    if (userSettings == nullptr)
        userSettings = std::make_unique<juce::PropertiesFile> (getSettingsFile(), options);

    return userSettings.get();
}

bool TreskSettingsStore::saveIfNeeded()
{
    return userSettings == nullptr || userSettings->saveIfNeeded();
}

void TreskSettingsStore::closeFiles()
{
    userSettings.reset();
}
