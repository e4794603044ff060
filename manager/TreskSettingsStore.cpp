#include "manager/TreskSettingsStore.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskFileLock.h"
#include "manager/TreskSessionSlots.h"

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

    /** How long a save waits for another copy that is writing the file. */
    constexpr int writeLockWaitMs = 3000;

    /** The framework's binary properties file, saved through the program's
        own checked writer: a save that cannot complete leaves the old file
        and keeps the changes marked unsaved. Other running copies of the
        program share the file: a save writes the values this copy changed
        since it last read or wrote the file over what the file holds now,
        so that no copy writes over another's changes. */
    class CheckedPropertiesFile : public juce::PropertiesFile
    {
    public:
        CheckedPropertiesFile (const juce::File& file, const Options& o, int delayMs)
            : juce::PropertiesFile (file, o), options (o), saveDelayMs (delayMs)
        {
            saveTimer.owner = this;
            base = getAllProperties();
        }

        ~CheckedPropertiesFile() override
        {
            save();

            // Whatever could not be written is not handed to the framework's own writer.
            setNeedsToBeSaved (false);
        }

        using Change = std::function<void (juce::StringPairArray&)>;

        /** Writes the file when it has changes, or the change is given; the
            change edits the values about to be written. */
        bool save (const Change& change = {})
        {
            saveTimer.stopTimer();

            if (! needsToBeSaved() && change == nullptr)
                return true;

            if (getFile().getParentDirectory().createDirectory().failed())
                return failed();

            // A copy that holds the lock longer is stuck: its changes are
            // not worth this copy's.
            const auto lock = TreskFileLock::waitForFolder (getFile().getParentDirectory(), writeLockWaitMs);

            auto values = merged (readFile());
            if (change != nullptr)
                change (values);

            // The framework's binary form: a magic number, the count, then keys and values.
            juce::MemoryOutputStream out;
            out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
            out.writeInt (values.size());
            for (int i = 0; i < values.size(); ++i)
            {
                out.writeString (values.getAllKeys()[i]);
                out.writeString (values.getAllValues()[i]);
            }

            if (! TreskFiles::replaceWithData (getFile(), out.getData(), out.getDataSize()))
                return failed();

            take (values);
            setNeedsToBeSaved (false);
            return true;
        }

        /** What the file holds now, with this copy's unsaved changes on top. */
        void refresh()
        {
            const auto onFile = readFile();
            const auto values = merged (onFile);
            base = onFile;
            const juce::ScopedLock sl (getLock());
            getAllProperties() = values;
        }

    protected:
        void propertyChanged() override
        {
            sendChangeMessage();
            setNeedsToBeSaved (true);
            saveTimer.startTimer (saveDelayMs);
        }

    private:
        bool failed()
        {
            TreskLog::log ("TreskSettingsStore can't save the settings file: " + getFile().getFullPathName(), TreskLog::Warn);
            return false;
        }

        /** The file's values now; none when it is missing or unsafe to read. */
        juce::StringPairArray readFile() const
        {
            if (! getFile().existsAsFile() || ! frameworkMayRead (getFile()))
                return juce::StringPairArray (false);

            auto readOnly = options;
            readOnly.doNotSave = true;
            juce::PropertiesFile onFile (getFile(), readOnly);
            return onFile.getAllProperties();
        }

        /** The values given, with what this copy changed since the base on top. */
        juce::StringPairArray merged (juce::StringPairArray values)
        {
            const juce::ScopedLock sl (getLock());
            const auto& mine = getAllProperties();

            for (int i = 0; i < mine.size(); ++i)
            {
                const auto& key = mine.getAllKeys()[i];
                if (! base.containsKey (key) || base[key] != mine.getAllValues()[i])
                    values.set (key, mine.getAllValues()[i]);
            }

            for (const auto& key : base.getAllKeys())
                if (! mine.containsKey (key))
                    values.remove (juce::StringRef (key));

            return values;
        }

        void take (const juce::StringPairArray& values)
        {
            base = values;
            const juce::ScopedLock sl (getLock());
            getAllProperties() = values;
        }

        struct SaveTimer : juce::Timer
        {
            void timerCallback() override { owner->save(); }
            CheckedPropertiesFile* owner = nullptr;
        };

        const Options options;
        const int saveDelayMs;
        SaveTimer saveTimer;
        juce::StringPairArray base { false };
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
    session.reset();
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

//==============================================================================
juce::File TreskSettingsStore::getSessionLockFile() const
{
    return getSettingsFile().getSiblingFile (name + ".copies.lock");
}

std::unique_ptr<juce::XmlElement> TreskSettingsStore::takeSession (bool keepsPanels)
{
    if (std::exchange (sessionTaken, true))
        return {};

    auto& file = static_cast<CheckedPropertiesFile&> (*getUserSettings());
    session = std::make_unique<TreskSessionSlots> (getSessionLockFile());

    if (session->getSlot() < 0)
        TreskLog::log ("TreskSettingsStore: " + juce::String (TreskSessionSlots::maxSlots)
                       + " copies of the program run on these settings; this one keeps no panels when it quits",
                       TreskLog::Error);

    // The slots of ended copies are taken before the file is read again:
    // an ending copy writes its panels before it lets go of its slot.
    file.refresh();
    session->takeEnded (file.getAllProperties().getAllKeys());
    if (! session->getEnded().isEmpty())
        file.refresh();

    return session->restore (file.getAllProperties(), keepsPanels);
}

void TreskSettingsStore::sessionRestored (const juce::StringPairArray& properties)
{
    if (session != nullptr)
        session->setBase (properties);
}

bool TreskSettingsStore::keepSession (const juce::XmlElement& state)
{
    auto& file = static_cast<CheckedPropertiesFile&> (*getUserSettings());

    if (session == nullptr)
        return file.save();

    const bool written = file.save ([this, &state] (juce::StringPairArray& values) { session->keep (values, state); });
    if (written)
        session->kept (state);
    return written;
}

void TreskSettingsStore::endSession()
{
    session.reset();
}
