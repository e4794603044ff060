/*
 * Prepares a relaunch of the program in static buffers, and on a fatal signal forks a child that
 * executes it with the stack trace as its last argument. install fills in the path, arguments and
 * environment first and registers the handler last, so an early return leaves the signals
 * untouched. The handler then adds only the encoded trace, starts the child and lets the original
 * signal end the process.
 */
#include "app/TreskCrashHandler.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <string>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace
{
    // Everything below is filled in by install(), before any crash can use it.
    char executablePath[4096];
    char argumentStorage[16384];
    // The argument vector for execve: entry 0 is the path, the following ones point into
    // argumentStorage, and install leaves at least two places for the trace and the closing null.
    char* arguments[512];
    int numPreparedArguments = 0;

    char traceText[60 * 1024];
    // A full traceText of 61440 bytes encodes to 81920 characters plus the prefix "61440.", which
    // fits here together with the option name and quotes.
    char traceArgument[96 * 1024];

    char** relaunchEnvironment = nullptr;
    volatile sig_atomic_t crashing = 0;

    const int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

    size_t appendText (char* dest, size_t pos, size_t capacity, const char* text) noexcept
    {
        // Text that does not fit is cut, with one byte kept for the terminating zero.
        while (*text != 0 && pos + 1 < capacity)
            dest[pos++] = *text++;
        dest[pos] = 0;
        return pos;
    }

    void crashSignalHandler (int sig)
    {
        // A different fatal signal raised while the first is being handled ends the process at
        // once, for example with 139 for SIGSEGV (11).
        if (crashing != 0)
            _exit (128 + sig);

        crashing = 1;

        void* frames[64];
        const int numFrames = backtrace (frames, 64);

        size_t traceLength = 0;
        int fds[2];

        if (pipe (fds) == 0)
        {
            backtrace_symbols_fd (frames, numFrames, fds[1]);
            // With the write end closed, read returns 0 once the trace is drained; left open, the
            // loop would wait forever.
            close (fds[1]);

            for (;;)
            {
                const auto n = read (fds[0], traceText + traceLength, sizeof (traceText) - traceLength);
                if (n <= 0)
                    break;
                traceLength += (size_t) n;
                if (traceLength == sizeof (traceText))
                    break;
            }

            close (fds[0]);
        }

        // --stackTrace="<base-64 of the trace>"
        size_t pos = appendText (traceArgument, 0, sizeof (traceArgument), "--stackTrace=\"");
        // The 2 bytes held back leave room for the closing quote and its zero.
        const int encoded = TreskCrashHandler::encodeBase64 ((const unsigned char*) traceText, traceLength,
                                                             traceArgument + pos, sizeof (traceArgument) - pos - 2);
        if (encoded > 0)
            pos += (size_t) encoded;
        appendText (traceArgument, pos, sizeof (traceArgument), "\"");

        arguments[numPreparedArguments] = traceArgument;
        arguments[numPreparedArguments + 1] = nullptr;

        const pid_t child = fork();

        if (child == 0)
        {
            execve (executablePath, arguments, relaunchEnvironment);
            _exit (127);
        }

        // The signal is blocked while its handler runs, so the raised one takes effect on return,
        // with the default action: the parent still ends as crashed.
        signal (sig, SIG_DFL);
        raise (sig);
    }
}

bool TreskCrashHandler::isRelaunchedProcess()
{
    const char* marker = std::getenv (relaunchMarker());
    return marker != nullptr && *marker != 0;
}

int TreskCrashHandler::encodeBase64 (const unsigned char* data, size_t size, char* out, size_t outSize) noexcept
{
    static const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    // The byte count in decimal.
    char digits[24];
    int numDigits = 0;
    size_t n = size;
    do { digits[numDigits++] = (char) ('0' + (n % 10)); n /= 10; } while (n > 0);

    // Rounded up to whole groups of six bits, so 1 byte gives 2 characters. The byte 0x41 is
    // written as "1.AA": its low six bits hold 1, and so do the two bits left over.
    const size_t numChars = (size * 8 + 5) / 6;
    const size_t total = (size_t) numDigits + 1 + numChars;

    if (total + 1 > outSize)
        return -1;

    size_t pos = 0;
    while (numDigits > 0)
        out[pos++] = digits[--numDigits];

    out[pos++] = '.';

    for (size_t i = 0; i < numChars; ++i)
    {
        // Six bits from bit i*6, least significant first, as the framework reads them.
        const size_t bit = i * 6;
        unsigned value = 0;

        for (int b = 0; b < 6; ++b)
        {
            const size_t index = bit + (size_t) b;
            const size_t byte = index >> 3;

            // Bits past the last byte count as zero, which fills up the last group.
            if (byte < size && (data[byte] >> (index & 7)) & 1)
                value |= 1u << b;
        }

        out[pos++] = table[value];
    }

    out[pos] = 0;
    return (int) pos;
}

void TreskCrashHandler::install (const juce::File& executable)
{
    if (isRelaunchedProcess())
        return;

    const auto path = executable.getFullPathName().toStdString();
    if (path.empty() || path.size() >= sizeof (executablePath))
        return;

    std::strcpy (executablePath, path.c_str());

    // The relaunch is the parameter text --crashReport="<exe>" --stackTrace="<trace>",
    // handed over cut at every blank: the framework joins the arguments with
    // blanks again, so the receiving side reads back exactly that text.
    const auto firstPart = "--crashReport=\"" + path + "\"";
    if (firstPart.size() + 1 > sizeof (argumentStorage))
        return;

    std::memcpy (argumentStorage, firstPart.c_str(), firstPart.size() + 1);

    int count = 0;
    arguments[count++] = executablePath;
    char* start = argumentStorage;

    // Cuts the text in place: the path /opt/my app gives the two arguments --crashReport="/opt/my
    // and app".
    for (char* c = argumentStorage;; ++c)
    {
        if (*c == ' ' || *c == 0)
        {
            const bool end = *c == 0;
            *c = 0;
            if (count >= (int) (sizeof (arguments) / sizeof (arguments[0])) - 2)
                return;
            arguments[count++] = start;
            start = c + 1;
            if (end)
                break;
        }
    }

    numPreparedArguments = count;

    // The relaunched copy carries a marker so that it never relaunches in turn.
    int numEnv = 0;
    while (environ != nullptr && environ[numEnv] != nullptr)
        ++numEnv;

    // Static, because the handler uses these strings long after install has returned.
    static std::vector<std::string> environmentCopy;
    static std::vector<char*> environmentPointers;
    environmentCopy.clear();
    for (int i = 0; i < numEnv; ++i)
        environmentCopy.emplace_back (environ[i]);
    environmentCopy.push_back (std::string (relaunchMarker()) + "=1");

    environmentPointers.clear();
    // Pointers are taken only once the vector is complete, as growing it can move the strings.
    for (auto& e : environmentCopy)
        environmentPointers.push_back (e.data());
    environmentPointers.push_back (nullptr);
    relaunchEnvironment = environmentPointers.data();

    // The first call of backtrace() loads its unwinder, which may allocate:
    // do it now rather than inside the handler.
    void* frames[4];
    backtrace (frames, 4);

    struct sigaction action {};
    action.sa_handler = crashSignalHandler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESETHAND;

    for (auto sig : fatalSignals)
        sigaction (sig, &action, nullptr);
}
