#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class TreskStandaloneWindow;

/** The application object: start-up, command line, crash handling and the
    crash-report mode of a relaunched copy. */
class TreskApplication : public juce::JUCEApplication
{
public:
    TreskApplication();
    ~TreskApplication() override;

    const juce::String getApplicationName() override    { return "TreskX"; }
    const juce::String getApplicationVersion() override { return "5.6.34"; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    //==========================================================================
    /** The blank-separated tokens of a command line; blanks inside a pair of
        single or double quotes do not cut, and the quotes stay. */
    static juce::StringArray tokenise (const juce::String& commandLine);

    /** One entry per token: the text after "--" up to "=", or empty. */
    static juce::StringArray getCommandLineSwitches (const juce::String& commandLine);

    /** One entry per token: the text after "=", unquoted and trimmed, or empty. */
    static juce::StringArray getCommandLineOptions (const juce::String& commandLine);

    /** The option of the first token whose switch is exactly the name. */
    static juce::String getSwitchValue (const juce::String& commandLine, const juce::String& name);

    /** The panel file that a command line names: the whole line, less one
        pair of enclosing quotes; a relative path is taken from the current
        folder. Nothing for an empty line or one that starts with a switch. */
    static juce::File getPanelFileFromCommandLine (const juce::String& commandLine,
                                                   const juce::File& currentFolder = juce::File::getCurrentWorkingDirectory());

    /** The crash note of a module: its full name with ".crash" appended. */
    static juce::File getCrashNoteFile (const juce::File& module);

    /** Writes a crash note (CR LF line ends); false when it could not be written. */
    static bool writeCrashNote (const juce::File& note, const juce::String& stackTrace);

    /** The crash-report mode of a relaunched copy: tells the user, writes
        the note, then asks to quit through the given function. */
    static void runCrashReportMode (const juce::String& commandLine, const std::function<void()>& requestQuit);

    /** Where a panel file named on the command line goes; the manager
        connects it to its open operation. */
    static std::function<void (const juce::File&)>& panelFileOpener();

private:
    std::unique_ptr<TreskStandaloneWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (TreskApplication)
};

/** The factory the framework creates the application with. */
juce::JUCEApplicationBase* createTreskApplication();
