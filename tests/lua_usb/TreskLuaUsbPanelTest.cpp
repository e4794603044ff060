// The usb module in a panel's own Lua state, over the scripted backend.
#include "../lua/TreskLuaTestSupport.h"

#include "TreskFakeUsbBackend.h"

// Runs the usb module inside panels' Lua states and judges it by what reaches the scripted
// backend, above all while panels close. A test scripts its devices, makes a panel and runs Lua in
// it. takeCalls() then empties the call log, panels.clear() destroys the panels, and the log read
// afterwards holds just the calls made by closing. References the scripts leave on the default
// context are given back by the tests themselves.
class TreskLuaUsbPanelTest : public TreskPanelTest
{
protected:
    // Installed before any panel is made and kept until the panels are gone.
    TreskFakeUsbBackend usb;
    // Declared after usb, so it is set up over a live backend and undone before that backend is
    // destroyed.
    TreskUsbBackend::ScopedOverride installed { usb };

    void TearDown() override
    {
        // The base teardown goes first, so a fault during it still counts below.
        TreskPanelTest::TearDown();
        EXPECT_EQ (usb.faults, 0);
    }
};

TEST_F (TreskLuaUsbPanelTest, ThePanelStateOpensTheModuleAsALoadedModule)
{
    auto& lua = *makePanel().getLuaManager();
    EXPECT_EQ (evalLua (lua, "require 'usb' == usb and package.loaded.usb == usb"), "true");
    EXPECT_EQ (evalLua (lua, "usb.DT_CONFIG + usb.descriptor_type.string"), "5");
    // pcall is a C function, so Lua has neither a name nor a position for the message: hence '?'
    // and no "test:1:".
    EXPECT_EQ (evalLua (lua, "select(2, pcall(usb.get_device_list))"),
               "bad argument #1 to '?' (default context is not initialized)");
    EXPECT_TRUE (usb.calls.empty());
}

TEST_F (TreskLuaUsbPanelTest, ClosingThePanelReleasesEveryRecordBeforeItsContext)
{
    usb.addDevice (0x1234, 1);
    usb.addDevice (0x1234, 2);

    auto& panel = makePanel();
    auto& lua = *panel.getLuaManager();
    ASSERT_TRUE (lua.runCode ("ctx = usb.init(true) "
                              "devices = ctx:get_device_list() "
                              "handle = ctx:open_device_with_vid_pid(0x1234, 2) "
                              "usb.init() "
                              "defaults = usb.get_device_list() "
                              "local orphan = usb.init(true) orphanDevices = orphan:get_device_list() orphan:exit()"));
    usb.takeCalls();
    EXPECT_EQ (usb.liveContexts(), 2);   // the exited one waits for its devices

    panels.clear();

    auto calls = usb.takeCalls();
    // Three lists of two devices give six unrefs; one handle close and two context exits make
    // nine.
    ASSERT_EQ (calls.size(), 9u);

    // Each context exits after the last record made through it.
    const auto exit1 = std::find (calls.begin(), calls.end(), "exit ctx1");
    const auto exit2 = std::find (calls.begin(), calls.end(), "exit ctx2");
    ASSERT_NE (exit1, calls.end());
    ASSERT_NE (exit2, calls.end());
    EXPECT_EQ (std::max (exit1, exit2) - calls.begin(), 8);
    // Once for each list: ctx, default and orphan. The handle's own reference goes with its close
    // and adds no unref for dev2.
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "unref dev1"), 3);
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "unref dev2"), 3);
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "close handle1"), 1);
    EXPECT_EQ (usb.liveContexts(), 0);
    EXPECT_EQ (usb.openHandles(), 0);
    EXPECT_EQ (usb.device (0).references, 0);
    EXPECT_EQ (usb.device (1).references, 0);

    // The module never exits the default context on its own.
    EXPECT_EQ (usb.defaultReferences(), 1);
    usb.exit (nullptr);
}

TEST_F (TreskLuaUsbPanelTest, ClosingThePanelCancelsItsTransfersInFlight)
{
    usb.addDevice (0x1234, 1);

    auto& lua = *makePanel().getLuaManager();
    ASSERT_TRUE (lua.runCode ("usb.init() handle = usb.open_device_with_vid_pid(nil, 0x1234, 1) "
                              "transfer = usb.alloc_transfer() transfer.dev_handle = handle transfer.endpoint = 0x81 "
                              "transfer.buffer = 8 transfer.callback = function() error('no callback while closing') end "
                              "assert(transfer:submit())")) << lua.getLastError();
    usb.takeCalls();

    testing::internal::CaptureStderr();
    panels.clear();
    EXPECT_EQ (testing::internal::GetCapturedStderr().find ("no callback"), std::string::npos);

    const auto calls = usb.takeCalls();
    const auto cancel = std::find (calls.begin(), calls.end(), "cancel");
    const auto freed = std::find (calls.begin(), calls.end(), "free");
    const auto closed = std::find (calls.begin(), calls.end(), "close handle1");
    ASSERT_NE (cancel, calls.end());
    ASSERT_NE (freed, calls.end());
    ASSERT_NE (closed, calls.end());
    // libusb forbids freeing a transfer that is still in flight, and its handle must outlast it
    // too, so the cancel has to come before both.
    EXPECT_LT (cancel, freed);
    EXPECT_LT (cancel, closed);
    EXPECT_EQ (usb.liveTransfers(), 0);
    EXPECT_EQ (usb.openHandles(), 0);
    usb.exit (nullptr);
}
