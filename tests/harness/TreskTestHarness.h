#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "foundation/TreskLog.h"

/** Runs the message loop until the predicate holds; false on time-out. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

/** Dispatches every message waiting on the message thread, those posted by
    the messages it dispatches included, and returns once the queue is
    empty (after at most maxRounds rounds of dispatch); the rounds run. */
int emptyMessageQueue (int maxRounds = 1000000);

/** The bytes of memory this process holds resident now. */
size_t residentBytes();

/** A fixture whose HOME, XDG_CONFIG_HOME and TMPDIR point into a fresh
    temporary folder for the length of each test. */
class TreskTempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File home;

private:
    juce::StringPairArray saved;
};

/** Collects what the log delivers to its listeners. */
class TreskLogCapture : public TreskLog::Listener
{
public:
    explicit TreskLogCapture (TreskLog& log);
    ~TreskLogCapture() override;

    void messageLogged (const TreskLogMessage& message) override;

    std::vector<TreskLogMessage> messages;
    std::function<void (const TreskLogMessage&)> onMessage;

private:
    TreskLog& log;
};
