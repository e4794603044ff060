/*
 * Answers where the program runs and where its folders lie, falling back step by step when a
 * source gives nothing usable. Environment values pass through environmentValue and count only
 * when they are absolute paths. getHome feeds getConfigHome, and both feed getUserDir, on which
 * the desktop and documents folders rest.
 */
#include "app/TreskLinuxHostEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

// An unset variable gives an empty string, which isAbsolutePath rejects, so callers treat unset,
// empty and relative values alike.
static juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

bool TreskLinuxHostEnvironment::isStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

juce::File TreskLinuxHostEnvironment::getModuleFile()
{
    // The framework builds its answer from argv[0] and the current folder,
    // which names nothing for a program started by name through PATH; the
    // kernel's link names the file that runs. Inside a host the module is
    // the plug-in's own file, which only the framework knows.
    if (isStandalone())
    {
        char path[4096];
        // readlink adds no terminating zero and returns -1 on failure. Asking for one byte less
        // than the buffer leaves room for the zero at path[length], at index 4095 at most.
        const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);

        if (length > 0)
        {
            path[length] = 0;
            const juce::File running (juce::String::fromUTF8 (path, (int) length));
            // Linux appends " (deleted)" to the link's text once the running file has been
            // removed. Such a path normally names no file, and the framework's answer is used
            // instead.
            if (running.existsAsFile())
                return running;
        }
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File TreskLinuxHostEnvironment::getHome()
{
    const auto home = environmentValue ("HOME");
    if (juce::File::isAbsolutePath (home))
        return juce::File (home);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File TreskLinuxHostEnvironment::getConfigHome()
{
    const auto config = environmentValue ("XDG_CONFIG_HOME");
    if (juce::File::isAbsolutePath (config))
        return juce::File (config);

    return getHome().getChildFile (".config");
}

juce::File TreskLinuxHostEnvironment::getSettingsFolder()
{
    return getConfigHome().getChildFile ("TreskX");
}

juce::File TreskLinuxHostEnvironment::getUserDir (const juce::String& name, const juce::String& fallback)
{
    const auto home = getHome();
    const auto dirsFile = getConfigHome().getChildFile ("user-dirs.dirs");
    const auto key = "XDG_" + name + "_DIR=";

    if (dirsFile.existsAsFile() && dirsFile.getSize() < 65536)
    {
        juce::StringArray lines;
        dirsFile.readLines (lines);

        for (auto line : lines)
        {
            line = line.trim();
            if (! line.startsWith (key))
                continue;

            // With HOME at /home/u, the line XDG_DESKTOP_DIR="$HOME/Desk" first gives the quoted
            // part, then $HOME/Desk without quotes; substring (5) drops the five characters of
            // $HOME, which leaves /home/u/Desk.
            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            if (value.startsWith ("$HOME"))
                value = home.getFullPathName() + value.substring (5);

            // A value equal to the home folder means "not set" for this name.
            if (juce::File::isAbsolutePath (value) && juce::File (value) != home)
                return juce::File (value);
        }
    }

    return home.getChildFile (fallback);
}

juce::File TreskLinuxHostEnvironment::getDesktopFolder()
{
    auto desktop = getUserDir ("DESKTOP", "Desktop");

    // Only the desktop folder is created when missing; the other folders are returned without a
    // check that they exist.
    if (! desktop.isDirectory())
        desktop.createDirectory();

    return desktop;
}

juce::File TreskLinuxHostEnvironment::getDocumentsFolder()
{
    return getUserDir ("DOCUMENTS", "Documents");
}

juce::File TreskLinuxHostEnvironment::getTemporaryFolder()
{
    const auto tmp = environmentValue ("TMPDIR");
    if (juce::File::isAbsolutePath (tmp))
        return juce::File (tmp);

    return juce::File ("/tmp");
}
