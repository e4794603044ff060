#include "app/TreskApplication.h"

#include "app/TreskCrashHandler.h"
#include "app/TreskDisplaySession.h"
#include "app/TreskQuitSignals.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "app/TreskStandaloneWindow.h"
#include "lua/TreskLuaRunWatch.h"

#include <csignal>

juce::JUCEApplicationBase* createTreskApplication()
{
    return new TreskApplication();
}

TreskApplication::TreskApplication() = default;
TreskApplication::~TreskApplication() = default;

namespace
{
    bool isQuote (juce::juce_wchar c) { return c == '"' || c == '\''; }

    /** A stack trace is a few kilobytes; more is not one. */
    constexpr size_t maxTraceBytes = 1 << 20;

    /** The framework's "size.base64" text decoded, when the size it announces
        is plain digits, fits the limit and what the text can carry; the
        framework would allocate any announced size first. */
    bool decodeTrace (const juce::String& encoded, juce::MemoryBlock& block)
    {
        const int dot = encoded.indexOfChar ('.');
        const auto size = encoded.substring (0, dot);

        if (dot <= 0 || dot > 12 || ! size.containsOnly ("0123456789"))
            return false;

        const auto announced = (juce::uint64) size.getLargeIntValue();
        const auto carried = (juce::uint64) (encoded.length() - dot - 1) * 3 / 4 + 3;

        if (announced > maxTraceBytes || announced > carried)
            return false;

        return block.fromBase64Encoding (encoded);
    }

    juce::String optionOfToken (const juce::String& token)
    {
        if (! token.containsChar ('='))
            return {};

        auto option = token.fromFirstOccurrenceOf ("=", false, false);

        if (option.isNotEmpty() && isQuote (option[0]))
        {
            option = option.substring (1);
            if (option.isNotEmpty() && isQuote (option.getLastCharacter()))
                option = option.dropLastCharacters (1);
        }

        return option.trim();
    }

    juce::String switchOfToken (const juce::String& token)
    {
        const int dashes = token.indexOf ("--");
        if (dashes < 0)
            return {};

        return token.substring (dashes + 2).upToFirstOccurrenceOf ("=", false, false);
    }
}

juce::StringArray TreskApplication::tokenise (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::juce_wchar openQuote = 0;

    // Each token is taken whole from the text: adding it character by
    // character would cost the square of a long argument's length.
    auto start = commandLine.getCharPointer();

    for (auto p = start;; ++p)
    {
        const auto c = *p;

        if (c == 0 || (openQuote == 0 && c == ' '))
        {
            if (p != start)
                tokens.add (juce::String (start, p));

            if (c == 0)
                break;

            start = p + 1;
        }
        else if (openQuote != 0)
        {
            if (c == openQuote)
                openQuote = 0;
        }
        else if (isQuote (c))
        {
            openQuote = c;
        }
    }

    return tokens;
}

juce::StringArray TreskApplication::getCommandLineSwitches (const juce::String& commandLine)
{
    juce::StringArray result;
    for (auto& token : tokenise (commandLine))
        result.add (switchOfToken (token));
    return result;
}

juce::StringArray TreskApplication::getCommandLineOptions (const juce::String& commandLine)
{
    juce::StringArray result;
    for (auto& token : tokenise (commandLine))
        result.add (optionOfToken (token));
    return result;
}

juce::String TreskApplication::getSwitchValue (const juce::String& commandLine, const juce::String& name)
{
    const auto switches = getCommandLineSwitches (commandLine);
    const int index = switches.indexOf (name);   // case-sensitive

    if (index < 0)
        return {};

    return getCommandLineOptions (commandLine)[index];
}

juce::File TreskApplication::getPanelFileFromCommandLine (const juce::String& commandLine, const juce::File& currentFolder)
{
    auto path = commandLine.trim();

    if (path.length() >= 2 && isQuote (path[0]) && path.getLastCharacter() == path[0])
        path = path.substring (1, path.length() - 1);

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    // A relative name as any program takes it; "./-name" names a file that
    // starts like a switch.
    if (path.isEmpty() || path.startsWithChar ('-') || currentFolder == juce::File())
        return {};

    return currentFolder.getChildFile (path);
}

juce::File TreskApplication::getCrashNoteFile (const juce::File& module)
{
    return juce::File (module.getFullPathName() + ".crash");
}

bool TreskApplication::writeCrashNote (const juce::File& note, const juce::String& stackTrace)
{
    const auto now = juce::Time::getCurrentTime().toString (true, true, true, true);
    const auto text = "Tresk crash at: " + now + "\nStack trace:\n" + stackTrace;

    return note.replaceWithText (text.replace ("\r\n", "\n"), false, false, "\r\n");
}

void TreskApplication::runCrashReportMode (const juce::String& commandLine, const std::function<void()>& requestQuit)
{
    const juce::File crashed (getSwitchValue (commandLine, "crashReport"));
    const auto note = getCrashNoteFile (crashed);

    juce::String trace ("?");
    juce::String textBlock;

    const auto encoded = getSwitchValue (commandLine, "stackTrace");
    if (encoded.isNotEmpty())
    {
        juce::MemoryBlock block;
        if (decodeTrace (encoded, block) && block.getSize() > 0)
        {
            trace = juce::String::fromUTF8 ((const char*) block.getData(), (int) block.getSize());
            textBlock = trace;
        }
    }

    TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "Tresk has crashed",
                                      "This is a crash indicator, it means that Tresk has crashed for some reason. "
                                      "Some crash information will be written to: " + note.getFullPathName(),
                                      { "OK" }, textBlock);

    writeCrashNote (note, trace);

    if (requestQuit)
        requestQuit();
}

std::function<void (const juce::File&)>& TreskApplication::panelFileOpener()
{
    static std::function<void (const juce::File&)> opener;
    return opener;
}

void TreskApplication::initialise (const juce::String& commandLine)
{
   #if TRESK_TEST_HOOKS
    if (auto* launchLog = std::getenv ("TRESK_TEST_LAUNCH_LOG"))
        juce::File (launchLog).appendText (commandLine + "\n", false, false, "\n");

    // Checks of the real program need not wait for the limit of a script run.
    if (auto* limit = std::getenv ("TRESK_TEST_SCRIPT_LIMIT_MS"))
        TreskLuaRunWatch::setLimitMs (juce::String (limit).getIntValue());
   #endif

    juce::Logger::writeToLog ("TRESK:initialise params \"" + commandLine + "\"");

    bool crashReportMode = false;

    if (commandLine.isNotEmpty() && getCommandLineSwitches (commandLine).contains ("crashReport"))
    {
        crashReportMode = true;
        runCrashReportMode (commandLine, [] { JUCEApplicationBase::quit(); });
    }

    // A copy that reports a crash, or was started by a relaunch, never relaunches.
    if (! crashReportMode)
        TreskCrashHandler::install (TreskHostEnvironment::get().getModuleFile());

   #if TRESK_TEST_HOOKS
    if (std::getenv ("TRESK_TEST_CRASH") != nullptr)
        std::raise (SIGSEGV);
   #endif

    // A run that ends on a signal keeps the open panels as a quit does; from
    // before the window, whose panels' load methods may hold the start up.
    TreskQuitSignals::install ([] { JUCEApplicationBase::quit(); });

    int quitLimitMs = TreskQuitSignals::lastResortQuitMs;
   #if TRESK_TEST_HOOKS
    // Checks of the real program need not wait two minutes for a quit that hangs.
    if (auto* limit = std::getenv ("TRESK_TEST_QUIT_LIMIT_MS"))
        quitLimitMs = juce::String (limit).getIntValue();
   #endif
    TreskQuitSignals::enableLastResort (TreskQuitSignals::lastResortBeginMs, TreskQuitSignals::lastResortEndMs, quitLimitMs);

    mainWindow = std::make_unique<TreskStandaloneWindow> (getApplicationName() + "/" + getApplicationVersion(),
                                                          juce::Colour (0xffd3d3d3));

    // So does a run that loses its display.
    TreskDisplaySession::keepOnDisplayLoss ([this]
    {
        if (mainWindow != nullptr)
            mainWindow->keepState();
    });

    const auto panelFile = getPanelFileFromCommandLine (commandLine);
    if (panelFile != juce::File() && panelFileOpener())
        panelFileOpener() (panelFile);
}

void TreskApplication::shutdown()
{
    // A signal from now on (a second one after the first, which quit) only
    // ends the scripts that hold the keeping of the state up: the state is
    // kept and the process ends as a quit does.
    TreskQuitSignals::quitUnderWay();
    mainWindow.reset();

    // A fade of a window (a bubble that hid itself) leaves the window's image
    // on the desktop as a window of its own until the fade ends. The
    // framework closes its display connection before it deletes the desktop
    // with its animator, and a window removed after that reaches the closed
    // connection: such fades end here, while the connection is open.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
}
