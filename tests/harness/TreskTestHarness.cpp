/*
 * Gives tests a reading of resident memory, two ways to run the message loop, a temporary home
 * folder and a capture of log messages. Environment variables belong to the whole process, so
 * SetUp saves them before replacing them and TearDown restores them.
 */
#include "TreskTestHarness.h"

#include <cstdio>
#include <unistd.h>

#include <cstdlib>

size_t residentBytes()
{
    long pages = 0, resident = 0;

    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        // The first two numbers are counts of pages: 2500 resident pages of 4096 bytes give
        // 10,240,000. A failed open or read gives 0.
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }

    return (size_t) resident * (size_t) sysconf (_SC_PAGESIZE);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! predicate())
    {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of 0.
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return predicate();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

namespace juce
{
    // The framework's own step of its dispatch loop (juce_linux_Messaging.cpp):
    // dispatches what is pending, or returns false when nothing is.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

int emptyMessageQueue (int maxRounds)
{
    int rounds = 0;
    // The limit ends the loop when handlers keep posting messages; a result equal to maxRounds can
    // mean that some still wait.
    while (rounds < maxRounds && juce::dispatchNextMessageOnSystemQueue (true))
        ++rounds;

    return rounds;
}

void TreskTempHomeTest::SetUp()
{
    for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
    {
        const char* value = std::getenv (name);
        // The marker tells an unset variable from an empty one, so TearDown can restore either.
        saved.set (name, value != nullptr ? juce::String (value) : juce::String ("\x01unset"));
    }

    // Looked up before TMPDIR is replaced below, so home lies outside itself.
    home = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("tresk-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    home.getChildFile ("config").createDirectory();
    home.getChildFile ("tmp").createDirectory();

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", home.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
}

void TreskTempHomeTest::TearDown()
{
    for (auto& name : saved.getAllKeys())
    {
        const auto value = saved[name];
        if (value == "\x01unset")
            unsetenv (name.toRawUTF8());
        else
            setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    }

    home.deleteRecursively();
}

TreskLogCapture::TreskLogCapture (TreskLog& l) : log (l)
{
    log.addListener (this);
}

TreskLogCapture::~TreskLogCapture()
{
    log.removeListener (this);
}

void TreskLogCapture::messageLogged (const TreskLogMessage& message)
{
    // Stored first, so onMessage already finds it in messages.
    messages.push_back (message);
    if (onMessage)
        onMessage (message);
}
