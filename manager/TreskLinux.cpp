/*
 * Reads the data blocks a program file carries, writes a copy of the running program with a panel
 * inside it, and registers the panel file types with the desktop. An export asks for a target,
 * collects the panel as blocks in memory, builds the whole file from them and only then writes it,
 * logging as it goes. The copy finds those blocks in its own module file through readBlock, so
 * both directions depend on the same block ids. Registration writes the MIME packages and the
 * desktop entry before it starts the tools.
 */
#include "manager/TreskLinux.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLauncher.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskExecutablePayload.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <cstdlib>
#include <iostream>

std::unique_ptr<TreskNative> TreskNative::getNativeObject (TreskManager& manager)
{
    return std::make_unique<TreskLinux> (manager);
}

namespace
{
    const char* const exportLogName = "TreskX_export_log.txt";
    // Serves as the file name under applications and as the name handed to xdg-mime, so both uses
    // have to agree.
    const char* const desktopEntryName = "treskx.desktop";

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    juce::String mimeTypeOf (const juce::String& extension)
    {
        return "application/x-tresk-" + extension;
    }

    // Only the comment text is escaped: the extension goes into the attributes as it is and must
    // hold no XML characters.
    juce::String mimePackage (const juce::String& extension)
    {
        const auto escape = [] (const juce::String& s) { return s.replace ("&", "&amp;").replace ("<", "&lt;"); };

        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"" + mimeTypeOf (extension) + "\">\n"
               "    <comment>" + escape ("Tresk panel file (." + extension + ")") + "</comment>\n"
               "    <glob pattern=\"*." + extension + "\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n";
    }

    bool writeText (const juce::File& file, const juce::String& text)
    {
        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;

        return TreskFiles::replaceWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

//==============================================================================
juce::String TreskLinux::noPanelText()
{
    return "Linux Native: this program carries no panel";
}

juce::String TreskLinux::damagedPrefix()
{
    return "Linux Native: the embedded data is damaged (";
}

const juce::StringArray& TreskLinux::panelExtensions()
{
    static const juce::StringArray extensions { "panel", "panelz", "bpanel", "bpanelz" };
    return extensions;
}

// A payload without the wanted id is answered as damaged, so noPanelText() comes back only when
// the file has no payload at all.
juce::Result TreskLinux::readBlock (const juce::File& programFile, int id, juce::MemoryBlock& data)
{
    const auto read = TreskExecutablePayload::readBlock (programFile, (juce::uint32) id, data);

    switch (read.status)
    {
        case TreskExecutablePayload::found:       return juce::Result::ok();
        case TreskExecutablePayload::noPayload:   return juce::Result::fail (noPanelText());
        case TreskExecutablePayload::unreadable:
            return juce::Result::fail ("Linux Native: can't read the program file " + quoted (programFile.getFullPathName()));
        case TreskExecutablePayload::noSuchBlock:
        case TreskExecutablePayload::damaged:
        default:
            return juce::Result::fail (damagedPrefix() + read.reason + ")");
    }
}

juce::Result TreskLinux::getDefaultPanel (juce::MemoryBlock& data)
{
    return readBlock (TreskHostEnvironment::get().getModuleFile(), panelBlock, data);
}

juce::Result TreskLinux::getDefaultResources (juce::MemoryBlock& data)
{
    return readBlock (TreskHostEnvironment::get().getModuleFile(), resourceBlock, data);
}

juce::Result TreskLinux::getDefaultData (juce::MemoryBlock& data)
{
    return readBlock (TreskHostEnvironment::get().getModuleFile(), dataBlock, data);
}

juce::Result TreskLinux::sendKeyPressEvent (const juce::KeyPress&, const juce::String&)
{
    return juce::Result::fail ("Linux Native: sending key presses to other windows is not supported on this system");
}

juce::Result TreskLinux::sendKeyPressEvent (const juce::KeyPress& key)
{
    return sendKeyPressEvent (key, {});
}

//==============================================================================
juce::File TreskLinux::getExportLogFile (const juce::File&)
{
    const auto log = TreskFiles::childOf (TreskHostEnvironment::get().getDesktopFolder(), exportLogName);

    // Created only when missing, so the lines of earlier exports stay and new ones follow them.
    if (! log.existsAsFile())
        log.create();

    return log;
}

void TreskLinux::appendExportLog (const juce::File& log, const juce::String& message)
{
    const auto line = juce::Time::getCurrentTime().toString (true, true, true, true) + ": " + message + "\r\n";

    // A FileOutputStream on an existing file starts at its end, which makes this an append. The
    // null line ending tells writeText to leave the CR LF alone. A failure goes to stderr only and
    // does not stop the export.
    juce::FileOutputStream out (log);
    if (! out.openedOk() || ! out.writeText (line, false, false, nullptr))
    {
        std::cerr << "Error: Could not open log file for writing." << std::endl;
        return;
    }

    out.flush();
}

void TreskLinux::writeExportLogResult (const juce::File& log, const juce::String& error)
{
    appendExportLog (log, error.isEmpty() ? juce::String ("Result: OK") : "Result: FAIL - " + error);
}

// The target stays untouched until late: the file is chosen, the blocks are collected, all bytes
// are built in memory, and one call then replaces the target. A returned failure does not always
// mean that nothing was written; see the end.
juce::Result TreskLinux::exportWithDefaultPanel (TreskPanel* panel, bool restricted)
{
    if (panel == nullptr)
        return juce::Result::fail ("Linux Native: exportWithDefaultPanel got nullptr for panel");

    // The panel may be deleted while the file chooser is open. The weak reference turns null in
    // that case and is checked before the panel is used again.
    const juce::WeakReference<TreskPanel> alive (panel);
    const auto source = TreskHostEnvironment::get().getModuleFile();
    const auto log = getExportLogFile (source);

    appendExportLog (log, "Starting exportWithDefaultPanel");

    // A Linux program carries no extension: the name stays as typed.
    const juce::String extension;
    appendExportLog (log, "TreskX source fileExtension is :" + extension);

    // Proposed in a folder of the user's: the program's own folder may be a
    // build tree or a system folder.
    const auto folder = lastExportFolder.isDirectory() ? lastExportFolder
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A panel name can hold characters such as "/"; createLegalFileName drops them, so the name
    // can't lead into another folder.
    const auto proposed = TreskFiles::childOf (folder, juce::File::createLegalFileName (panel->getProperty (TreskIds::name).toString()));
    const bool nativeDialog = (bool) manager.getManagerTree().getProperty (TreskIds::treskNativeFileDialogs);
    const auto target = TreskDialogs::get().browseForFileToSave ("Write new instance here", proposed, "*" + extension,
                                                                 true, nativeDialog);

    if (target.getFullPathName().isEmpty())
    {
        appendExportLog (log, "Error: File selection dialog failed");
        return juce::Result::fail ("User cancelled the export operation.");
    }

    if (alive == nullptr)
        return juce::Result::fail ("Linux Native: exportWithDefaultPanel got nullptr for panel");

    appendExportLog (log, "File selected: " + target.getFullPathName());
    // Remembered before the export is tried, so the next chooser starts here even after a failed
    // attempt.
    lastExportFolder = target.getParentDirectory();

    // The blocks first: a failed or cancelled export writes nothing.
    juce::MemoryBlock panelData, resourceData;
    const auto exportError = TreskPanel::exportPanel (panel, {}, target.getFullPathName(), &panelData, &resourceData, restricted);
    if (exportError.isNotEmpty())
        return juce::Result::fail ("Linux Native: exportMeWithNewResource exportPanel error: " + quoted (exportError));

    std::vector<TreskExecutablePayload::Block> blocks;
    blocks.push_back ({ (juce::uint32) panelBlock, std::move (panelData) });
    blocks.push_back ({ (juce::uint32) resourceBlock, std::move (resourceData) });

    juce::MemoryBlock bytes;
    juce::String reason;
    // The payload of the source is left out except for block 1042. Exporting from an already
    // exported copy thus swaps blocks 1040 and 1041 for the new ones instead of stacking a second
    // payload behind the first.
    const bool built = TreskExecutablePayload::build (source, blocks, bytes, reason, { (juce::uint32) dataBlock });

    if (built && ! target.getParentDirectory().exists())
        target.getParentDirectory().createDirectory();

    // Mode 0755 makes the copy executable; without it the desktop could not start it. A folder
    // that could not be made above also ends here, as a failed write.
    if (! built || ! TreskFiles::replaceWithData (target, bytes.getData(), bytes.getSize(), 0755))
    {
        appendExportLog (log, "Error: Failed to copy executable");
        return juce::Result::fail ("Linux Native: exportMeWithNewResource can't copy " + quoted (source.getFullPathName())
                                   + " to " + quoted (target.getFullPathName()));
    }

    appendExportLog (log, "Executable copied successfully.");

    if (! target.existsAsFile())
    {
        appendExportLog (log, "Error: Executable file does not exist.");
        return juce::Result::fail ("Linux Native: Executable file does not exist");
    }

    appendExportLog (log, "Exported file is not vst3.");

    // There is no code signing here; a certificate asked for is never
    // reported as applied. The pass code is never logged.
    if (panel->getProperty (TreskIds::panelCertificateWinPath).toString().isEmpty())
    {
        appendExportLog (log, "Code signing skipped: no certificate path set.");
        writeExportLogResult (log, {});
        return juce::Result::ok();
    }

    // The copy is complete and in place by now, yet the result is a failure, so that nobody takes
    // it for a signed one. Callers must not read this as "no file".
    const juce::String unsigned_ ("Linux Native: code signing is not available on this system, the instance was written unsigned");
    writeExportLogResult (log, unsigned_);
    return juce::Result::fail (unsigned_);
}

//==============================================================================
juce::File TreskLinux::getDataHome()
{
    // An empty or relative value counts as unset, here and for HOME. With HOME=/home/user the
    // result is /home/user/.local/share.
    const auto* configured = std::getenv ("XDG_DATA_HOME");
    if (configured != nullptr && juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    const auto* home = std::getenv ("HOME");
    const auto homeFolder = home != nullptr && juce::File::isAbsolutePath (home)
                              ? juce::File (home)
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return homeFolder.getChildFile (".local/share");
}

// Escapes twice because the reader of the entry unescapes twice: the string value first, then the
// quoted argument. The path /a$b becomes /a\$b in the first loop and "/a\\$b", quotes included, in
// the second. A single backslash in the path ends up as four.
juce::String TreskLinux::quoteForDesktopEntry (const juce::String& path)
{
    // The quoting rule of the Exec key first ...
    juce::String argument;
    for (auto c : path)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument << '\\';
        argument << juce::String::charToString (c);
    }

    // ... then the escapes of a string value, and "%" for the field codes.
    juce::String value;
    // The enclosing quotes are added before this round and pass through it unchanged. Doubling the
    // percent sign keeps a folder named 50%f from being read as a field code.
    for (auto c : "\"" + argument + "\"")
    {
        switch (c)
        {
            case '\\': value << "\\\\"; break;
            case '\n': value << "\\n"; break;
            case '\t': value << "\\t"; break;
            case '\r': value << "\\r"; break;
            case '%':  value << "%%"; break;
            default:   value << juce::String::charToString (c); break;
        }
    }

    return value;
}

// Outside the standalone program this succeeds without doing anything, since the module file is
// then no program the desktop could start. Packages and entry are written before the tools run,
// because the tools work on those files.
juce::Result TreskLinux::registerFileHandler()
{
    auto& host = TreskHostEnvironment::get();
    if (! host.isStandalone())
        return juce::Result::ok();

    const auto dataHome = getDataHome();
    const auto packages = dataHome.getChildFile ("mime/packages");
    juce::StringArray types;

    for (const auto& extension : panelExtensions())
    {
        if (! writeText (packages.getChildFile ("treskx-" + extension + ".xml"), mimePackage (extension)))
            return juce::Result::fail ("Can't register [." + extension + "] file extension");

        types.add (mimeTypeOf (extension));
    }

    // The %f is added after the path was quoted, so it stays a field code and the desktop puts the
    // opened file there. A percent sign in the path itself arrives doubled.
    const auto entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=TreskX\n"
                       "Comment=Build and play control panels for MIDI hardware\n"
                       "Exec=" + quoteForDesktopEntry (host.getModuleFile().getFullPathName()) + " %f\n"
                       "MimeType=" + types.joinIntoString (";") + ";\n"
                       "Terminal=false\n"
                       "NoDisplay=true\n";

    // The entry names every type; without it none of them opens the program.
    if (! writeText (dataHome.getChildFile ("applications").getChildFile (desktopEntryName), entry))
        return juce::Result::fail ("Can't register [." + panelExtensions()[0] + "] file extension");

    // One command claims all the types: the entry's name, followed by each type as its own
    // argument.
    juce::StringArray xdgMime { "xdg-mime", "default", desktopEntryName };
    xdgMime.addArray (types);

    const juce::StringArray tools[] = {
        { "update-mime-database", dataHome.getChildFile ("mime").getFullPathName() },
        { "update-desktop-database", dataHome.getChildFile ("applications").getFullPathName() },
        xdgMime,
    };

    // The files are in place; a tool that cannot run only delays the desktop.
    for (const auto& tool : tools)
        if (! TreskLauncher::get().startProcess (tool))
            TreskLog::log ("Registering the panel file types: can't start " + tool[0], TreskLog::Warn);

    return juce::Result::ok();
}
