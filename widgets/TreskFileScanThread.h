#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one thread on which the file list boxes read their folders. It is
    made when a box first asks for it, started by the first listing that has
    a folder to read, and told to stop and joined once the last holder lets
    go of it. Asked for on the message thread only. */
class TreskFileScanThread : public juce::TimeSliceThread
{
public:
    static constexpr const char* threadName = "TRESK FILE LIST BOX THREAD";

    /** The thread every holder shares; a new one when none is held. */
    static std::shared_ptr<TreskFileScanThread> getShared();

    ~TreskFileScanThread() override;

private:
    TreskFileScanThread();

    JUCE_DECLARE_NON_COPYABLE (TreskFileScanThread)
};
