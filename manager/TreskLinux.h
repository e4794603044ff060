#pragma once

#include "lua_api/TreskNative.h"

/** The native layer on Linux: the blocks an exported copy carries after its
    ELF image, writing such a copy, the export log, and the desktop's file
    types through XDG MIME packages and a desktop entry. */
class TreskLinux : public TreskNative
{
public:
    explicit TreskLinux (TreskManager& owner) : TreskNative (owner) {}

    juce::Result exportWithDefaultPanel (TreskPanel* panel, bool restricted) override;
    juce::Result getDefaultPanel (juce::MemoryBlock& data) override;
    juce::Result getDefaultResources (juce::MemoryBlock& data) override;
    juce::Result registerFileHandler() override;
    juce::Result getDefaultData (juce::MemoryBlock& data) override;
    juce::Result sendKeyPressEvent (const juce::KeyPress& key, const juce::String& windowTitlePart) override;
    juce::Result sendKeyPressEvent (const juce::KeyPress& key) override;

    /** The block ids of an exported copy. */
    enum BlockId { panelBlock = 1040, resourceBlock = 1041, dataBlock = 1042 };

    /** The answer of a program that carries nothing (a plain build). */
    static juce::String noPanelText();

    /** The start of every answer about a copy whose data is damaged. */
    static juce::String damagedPrefix();

    /** Reads one block of the program file. */
    static juce::Result readBlock (const juce::File& programFile, int id, juce::MemoryBlock& data);

    /** The export log "TreskX_export_log.txt" on the desktop, created empty
        when missing. */
    static juce::File getExportLogFile (const juce::File& programFile);

    /** One line: the local date and time, ": ", the message and CR LF. */
    static void appendExportLog (const juce::File& log, const juce::String& message);

    /** "Result: OK", or "Result: FAIL - " with the error. */
    static void writeExportLogResult (const juce::File& log, const juce::String& error);

    /** The folder the desktop reads MIME packages and desktop entries from:
        $XDG_DATA_HOME when it is absolute, else ~/.local/share. */
    static juce::File getDataHome();

    /** A program path as one quoted argument of a desktop entry's Exec key. */
    static juce::String quoteForDesktopEntry (const juce::String& path);

    /** The four panel file extensions, without the dot. */
    static const juce::StringArray& panelExtensions();

private:
    /** Where the last instance export of this run went; the chooser starts
        there, else in the user's home. */
    juce::File lastExportFolder;
};
