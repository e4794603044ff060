#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** A lock between running copies of the program, held while the object
    lives. The kernel lets go of it when the process ends, however it ends,
    and a program this one starts does not inherit it. Two objects of one
    process keep each other out as two processes do. */
class TreskFileLock
{
public:
    enum class Outcome
    {
        taken,          ///< this object holds the lock
        busy,           ///< another holder has it
        unsupported     ///< the file system cannot lock it (or the file cannot be made)
    };

    ~TreskFileLock();

    /** One byte of the file (made when missing), without waiting. */
    static Outcome tryByte (const juce::File& file, int index, std::unique_ptr<TreskFileLock>& lock);

    /** The whole folder, waiting up to the time for a holder to let go;
        null when it could not be had. */
    static std::unique_ptr<TreskFileLock> waitForFolder (const juce::File& folder, int timeoutMs);

private:
    explicit TreskFileLock (int descriptor) noexcept : fd (descriptor) {}

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (TreskFileLock)
};
