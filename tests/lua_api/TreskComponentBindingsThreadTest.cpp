// Scripts on other threads meet components only on the message thread,
// while the input value classes work anywhere (also under ThreadSanitizer).

#include "TreskScriptBindingsFixture.h"

#include <thread>

TEST_F (TreskScriptBindingsTest, ComponentsRefuseOtherThreadsValuesDoNot)
{
    // The join ends the thread before the message thread reads the globals it set, so the two
    // never touch the Lua state at once.
    std::thread ([this]
    {
        // Each pcall keeps a refusal from ending the chunk and leaves a flag and an error text.
        // The last two statements have no pcall: if one raised, its global would stay nil and its
        // check below would fail. ModifierKeys(5) is 4 + 1, and the 1 is the shift flag.
        lua->runCode ("okComponent, componentError = pcall (function () return Component() end)\n"
                      "okMenu, menuError = pcall (function () return PopupMenu():show(0) end)\n"
                      "okEditor, editorError = pcall (function () return TextEditor('t') end)\n"
                      "okRealtime, realtimeError = pcall (function () return ModifierKeys.getCurrentModifiersRealtime() end)\n"
                      "shift = ModifierKeys(5):isShiftDown()\n"
                      "code = KeyPress(KeyPress.returnKey):getKeyCode()");
    }).join();

    for (auto* ok : { "okComponent", "okMenu", "okEditor", "okRealtime" })
        EXPECT_EQ (eval (ok), "false") << ok;

    for (auto* error : { "componentError", "menuError", "editorError", "realtimeError" })
        EXPECT_TRUE (textContains (eval (error), "must be called on the message thread")) << error << ": " << eval (error);

    EXPECT_EQ (eval ("shift"), "true");
    EXPECT_EQ (eval ("code"), std::to_string (juce::KeyPress::returnKey));
}

TEST_F (TreskScriptBindingsTest, AComponentCollectedOnAnotherThreadIsDeletedOnTheMessageThread)
{
    ASSERT_TRUE (run ("kept = Component('k') kept:setSize(10, 10)"));
    // A SafePointer doesn't own the component and turns null when it is deleted, so it can be
    // tested after the script has let go.
    juce::Component::SafePointer<juce::Component> kept (global<juce::Component> ("kept"));
    ASSERT_NE (kept, nullptr);

    std::thread ([this]
    {
        lua->runCode ("kept = nil collectgarbage() collectgarbage()\n"
                      "okUse, useError = pcall (function () return Component('late') end)");
    }).join();

    // The message thread was held in join and has handled no message since, so the deletion must
    // still be pending here.
    EXPECT_NE (kept, nullptr) << "deleted on the collecting thread";
    EXPECT_TRUE (pumpUntil ([&] { return kept == nullptr; }));
    EXPECT_EQ (eval ("okUse"), "false");
}
