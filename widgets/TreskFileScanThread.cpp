/*
 * Makes the scan thread when it is first asked for and shares it among its holders; only a weak
 * reference stays here, so the thread ends with its last holder.
 */
#include "widgets/TreskFileScanThread.h"

#include <juce_events/juce_events.h>

TreskFileScanThread::TreskFileScanThread()
    : juce::TimeSliceThread (threadName)
{
}

TreskFileScanThread::~TreskFileScanThread()
{
    // Told to stop, and waited for: never killed.
    stopThread (-1);
}

std::shared_ptr<TreskFileScanThread> TreskFileScanThread::getShared()
{
    // The weak pointer below is read and then written without a lock, so two threads at once could
    // each make a scan thread.
    JUCE_ASSERT_MESSAGE_THREAD

    static std::weak_ptr<TreskFileScanThread> shared;

    auto thread = shared.lock();
    if (thread == nullptr)
    {
        thread.reset (new TreskFileScanThread());
        shared = thread;
    }
    return thread;
}
