/*
 * Runs a thread that changes a global variable against one that writes SysEx values, and checks
 * after each write that the variable's byte and the checksum agree.
 */
#include "TreskMidiTestSupport.h"

#include <atomic>
#include <thread>

// A script or expression may change a global variable on one thread while a
// SysEx value is written on another.
TEST (TreskSysexThreads, VariablesChangeWhileValuesAreWritten)
{
    TestMidiOwner owner;
    owner.globals.insertMultiple (0, -1, 8);
    TreskSysexProcessorOwned processor (owner);

    std::atomic<bool> reading { false }, done { false };
    std::thread writer ([&]
    {
        // Waits for the first finished pass, so the changes do not all happen before the reader
        // starts.
        while (! reading.load())
            std::this_thread::yield();

        for (int i = 0; i < 3000; ++i)
            owner.globals.set (3, i & 0x7f);
        done = true;
    });

    auto part = TreskSysexProcessor::sysexFormulaToParts ("F0 k3 xx z2 F7");
    int passes = 0;

    while (! done.load() || passes == 0)
    {
        processor.setSysExValue (part.tokens, part.midiMessage, 5, 1);
        const int variable = part.byteAt (1);
        // z2 covers the variable's byte and the 5. The sum fits only if both bytes came from the
        // same reading of the variable.
        EXPECT_EQ (part.byteAt (3), (256 - variable - 5) & 0x7f);
        ++passes;
        reading = true;
    }

    writer.join();
    processor.setSysExValue (part.tokens, part.midiMessage, 5, 1);
    // The last i is 2999, and 2999 & 0x7f is 55, or 37. The checksum is 128 - 55 - 5 = 68, or 44.
    EXPECT_EQ (hexOf (part.midiMessage), "f0 37 05 44 f7");
}
