#include "manager/TreskSettingsStore.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskUtilities.h"

namespace
{
    /** The framework's binary properties file, saved through the program's
        own checked writer: a save that cannot complete leaves the old file
        and keeps the changes marked unsaved. */
    class CheckedPropertiesFile : public juce::PropertiesFile
    {
    public:
        CheckedPropertiesFile (const juce::File& file, const Options& options, int delayMs)
            : juce::PropertiesFile (file, options), saveDelayMs (delayMs)
        {
            saveTimer.owner = this;
        }

        ~CheckedPropertiesFile() override
        {
            save();

            // Whatever could not be written is not handed to the framework's own writer.
            setNeedsToBeSaved (false);
        }

        bool save()
        {
            saveTimer.stopTimer();

            if (! needsToBeSaved())
                return true;

            // The framework's binary form: a magic number, the count, then keys and values.
            juce::MemoryOutputStream out;
            out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));

            const auto& all = getAllProperties();
            out.writeInt (all.size());
            for (int i = 0; i < all.size(); ++i)
            {
                out.writeString (all.getAllKeys()[i]);
                out.writeString (all.getAllValues()[i]);
            }

            if (getFile().getParentDirectory().createDirectory().failed()
                 || ! TreskFiles::replaceWithData (getFile(), out.getData(), out.getDataSize()))
            {
                TreskLog::log ("TreskSettingsStore can't save the settings file: " + getFile().getFullPathName(), TreskLog::Warn);
                return false;
            }

            setNeedsToBeSaved (false);
            return true;
        }

    protected:
        void propertyChanged() override
        {
            sendChangeMessage();
            setNeedsToBeSaved (true);
            saveTimer.startTimer (saveDelayMs);
        }

    private:
        struct SaveTimer : juce::Timer
        {
            void timerCallback() override { owner->save(); }
            CheckedPropertiesFile* owner = nullptr;
        };

        const int saveDelayMs;
        SaveTimer saveTimer;
    };
}

TreskSettingsStore::TreskSettingsStore (const juce::String& instanceName)
    : name (getLegalName (instanceName))
{
    options.applicationName = name;
    options.folderName = name;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.millisecondsBeforeSaving = -1;   // saved by the store's own writer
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

namespace
{
    /** Whether the framework may read the file: its binary forms, or XML that
        parses within the limits. The framework falls back on its own XML
        parser for anything else, which can hang on a hostile text. */
    bool frameworkMayRead (const juce::File& file)
    {
        if (! file.existsAsFile())
            return true;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return true;

        const auto magic = (juce::uint32) in.readInt();
        if (magic == juce::ByteOrder::makeInt ('P', 'R', 'O', 'P') || magic == juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
            return true;

        if (file.getSize() > (juce::int64) TreskXmlLimits::maxTextLength)
            return false;

        return TreskXmlLimits::parse (file.loadFileAsString()) != nullptr;
    }
}

juce::PropertiesFile* TreskSettingsStore::getUserSettings()
{
    if (userSettings == nullptr)
    {
        const auto file = getSettingsFile();

        if (! frameworkMayRead (file))
        {
            const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
            TreskLog::log ("TreskSettingsStore can't read the settings file, moved to: " + aside.getFullPathName(), TreskLog::Warn);
            aside.deleteFile();
            if (! file.moveFileTo (aside))
                file.deleteFile();
        }

        userSettings = std::make_unique<CheckedPropertiesFile> (file, options, saveDelayMs);
    }

    return userSettings.get();
}

bool TreskSettingsStore::saveIfNeeded()
{
    return userSettings == nullptr || static_cast<CheckedPropertiesFile&> (*userSettings).save();
}

void TreskSettingsStore::closeFiles()
{
    userSettings.reset();
}
