// Scripts on the MIDI roads end to end, over the loopback ports (also run
// under ThreadSanitizer).

#include "TreskScriptBindingsFixture.h"

#include "panel/TreskPanelUndoManager.h"

#include <thread>

namespace
{
    // Output and input are both set to the port "Loop A", so a test injects bytes at "in-a" and
    // reads what the panel sent at "out-a".
    class TreskScriptRoadTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first, as the two properties are set on the panel it provides.
            TreskScriptBindingsTest::SetUp();
            panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
            panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
        }

        /** The input tables take the modulators added so far. */
        void leaveEditMode()
        {
            // Tests call this after adding their controllers and linking the scripts, and before
            // they inject a message.
            panel->setEditMode (true);
            panel->setEditMode (false);
        }

        static std::string stringOf (const juce::var& value) { return value.toString().toStdString(); }
    };
}

TEST_F (TreskScriptRoadTest, AValueChangeScriptPassesAReceivedValueOn)
{
    // A listens to controller 1 and B sends controller 2, so the bytes that leave tell which of
    // the two sent them.
    auto& a = addController ("A", 1);
    auto& b = addController ("B", 2);
    ASSERT_TRUE (addScript ("passOn", "function passOn(mod, value, source) "
                                      "panel:getModulatorByName('B'):setValue(value, false) end"));
    a.setProperty (TreskIds::luaModulatorValueChange, "passOn");
    leaveEditMode();
    // A condition that is never true keeps the message loop running for the full 50 ms. What the
    // set-up still had queued is done before the undo history and the sent blocks are cleared.
    pumpUntil ([] { return false; }, 50);
    panel->getUndoManager()->clearUndoHistory();
    backend->clearSentBlocks();

    // The message comes in on a thread of its own, as from a real input device. Bytes b0 01 05 are
    // controller 1 on channel 1 with value 5.
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x01, 0x05 })); }).join();

    EXPECT_TRUE (pumpUntil ([&] { return ! sentOn ("out-a").empty(); }));
    EXPECT_TRUE (pumpUntil ([&] { return b.getProperty (TreskIds::modulatorValue) == juce::var (5.0); }));
    // Exactly one message leaves: controller 2 with value 5, from B. An entry for controller 1
    // would mean that A sent its received value back.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b00205" }));
    EXPECT_EQ (a.getProcessor().getCurrent().value, 5.0);
    EXPECT_EQ (a.getProcessor().getCurrent().source, changedByMidiIn);
    EXPECT_EQ (b.getProcessor().getCurrent().value, 5.0);
    EXPECT_EQ (b.getProcessor().getCurrent().source, changedByLua);
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
}

TEST_F (TreskScriptRoadTest, WritesFromTheInputThreadReachTheTreeOnTheMessageThread)
{
    auto& a = addController ("A", 1);
    // The script writes 'v' twice to show that the order of writes is kept, and writes 'seen' on
    // the panel last. Its return value becomes A's value.
    ASSERT_TRUE (addScript ("fromMidi", "function fromMidi(mod, message) local value = message:getValue() "
                                        "mod:setPropertyString('n', 'x') mod:setPropertyInt('i', value) "
                                        "mod:setPropertyDouble('d', 0.5) mod:setProperty('v', 'first', false) "
                                        "mod:setProperty('v', 'second', false) "
                                        "panel:setPropertyString('seen', 'yes') "
                                        "mod:getMidiMessage():setValue(value) "
                                        "return value end"));
    a.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "fromMidi");
    leaveEditMode();

    // Atomic, as the listener would clear it on the wrong thread while the test reads it here.
    std::atomic<bool> writtenOnMessageThread { true };
    struct Watcher : juce::ValueTree::Listener
    {
        explicit Watcher (std::atomic<bool>& flag) : onMessageThread (flag) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == juce::Identifier ("n") && ! juce::MessageManager::getInstance()->isThisTheMessageThread())
                onMessageThread = false;
        }
        std::atomic<bool>& onMessageThread;
    } watcher (writtenOnMessageThread);
    a.getObjectTree().addListener (&watcher);

    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x01, 0x09 })); }).join();

    // 'seen' is the script's last property write, so the checks below count on the earlier ones
    // having arrived with it.
    EXPECT_TRUE (pumpUntil ([&] { return a.getProperty ("n") == juce::var ("x") && panel->getProperty ("seen") == juce::var ("yes"); }));
    EXPECT_TRUE (writtenOnMessageThread.load());
    EXPECT_EQ (stringOf (a.getProperty ("i")), "9");
    EXPECT_EQ (stringOf (a.getProperty ("d")), "0.5");
    EXPECT_EQ (stringOf (a.getProperty ("v")), "second");
    EXPECT_EQ (a.getProcessor().getCurrent().value, 9.0);

    // The watcher is a local object, so it has to leave the tree's listener list before the test
    // returns.
    a.getObjectTree().removeListener (&watcher);
}

TEST_F (TreskScriptRoadTest, ScriptsOnAWorkerThreadAndTheMessageThreadShareAModulator)
{
    auto& a = addController ("A", 1);
    // Both objects are fetched once into globals, so the worker's code keeps using the same Lua
    // objects.
    ASSERT_TRUE (run ("a = panel:getModulatorByName('A') message = a:getMidiMessage()"));
    std::atomic<bool> stop { false };

    // A second thread drives the same modulator's message and value through
    // the script state, as a script thread would.
    std::thread worker ([&]
    {
        // The remainder keeps the value within the 0 to 127 of a MIDI data byte: i = 130 gives 2.
        for (int i = 0; i < 200 && ! stop.load(); ++i)
            lua->runCode ("message:setValue(" + juce::String (i % 128) + ") a:setValue(" + juce::String (i % 128)
                          + ", false, true) a:setPropertyInt('w', " + juce::String (i) + ")");
    });

    for (int i = 0; i < 200; ++i)
    {
        // This write goes straight to the processor and not through Lua, so the script lock does
        // not order it against the worker's writes.
        a.getProcessor().setValueGeneric ({ (double) (i % 100), changedByGUI }, false, false);
        pumpUntil ([] { return false; }, 1);
    }

    stop = true;
    // The worker uses locals of this test by reference, so it is joined before they go. It may
    // have stopped early, which is why only the presence of 'w' is checked and not its number.
    worker.join();
    EXPECT_TRUE (pumpUntil ([&] { return a.getObjectTree().hasProperty ("w"); }));
}

// A modulator deleted while a script thread keeps setting its value: the
// deletion waits until the thread is between instructions, and the thread's
// next use of it is a Lua error, never a use of freed memory (the address
// and thread sanitizers see one).
TEST_F (TreskScriptRoadTest, AModulatorDeletedWhileAScriptThreadSetsItsValue)
{
    // The deletion meets the loop at a different point each time, hence many rounds.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto& m = addController ("M", 1);
        // The loop has no exit of its own: only an error from setValue leaves it, and pcall then
        // hands the text to 'ended'.
        ASSERT_TRUE (run ("sets = 0 ended = nil\n"
                          "worker = Thread ('worker')\n"
                          "worker:setThreadFunction (function ()\n"
                          "  local m = panel:getModulatorByName ('M')\n"
                          "  local ok, error = pcall (function ()\n"
                          "    while true do m:setValue (sets % 128, false) sets = sets + 1 end\n"
                          "  end)\n"
                          "  ended = tostring (error)\n"
                          "end)\n"
                          "worker:startThread ()"));
        // More than 50 sets show that the loop is well under way before the modulator goes.
        ASSERT_TRUE (luaBecomes (*lua, "sets > 50"));

        panel->removeModulator (&m);
        ASSERT_TRUE (luaBecomes (*lua, "ended ~= nil"));
        EXPECT_TRUE (containsText (eval ("ended"), "the object was deleted")) << eval ("ended");
        // The next round reuses the name M and the global 'worker', so this thread has to be over
        // first.
        ASSERT_TRUE (luaBecomes (*lua, "not worker:isThreadRunning ()"));
    }
}
