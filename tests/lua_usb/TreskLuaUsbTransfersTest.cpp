// Asynchronous transfers of the usb module in bare Lua states, over the
// scripted backend and (without a device) over the real libusb.
#include "TreskUsbLua.h"

#include <algorithm>

namespace
{
    using Completion = TreskFakeUsbBackend::Completion;

    // The chunk sets globals, not locals, so dev and h stay reachable from later chunks run in the
    // same state. It reads entry 1 of the device list, so the backend needs a device before it
    // runs.
    const char* const openDevice = "usb.init() dev = usb.get_device_list()[1] h = dev:open() return type(h)";

}

/** A transfer t on an open handle h of the default context. */
class TreskLuaUsbTransferTest : public TreskLuaUsbFakeTest
{
protected:
    void SetUp() override
    {
        // The device has to exist before the chunk below asks for the first entry of the list.
        usb.addDevice (1, 2);
        ASSERT_EQ (lua.run (openDevice), "userdata");
        // Endpoint 0x81 has the USB direction bit 0x80 set, so this is an input transfer and its
        // callback gets data. A numeric buffer is a size: 64 gives 64 zero bytes.
        ASSERT_EQ (lua.run ("t = usb.alloc_transfer() t.dev_handle = h t.endpoint = 0x81 t.buffer = 64 return 1"), "1");
        // Taking the calls also empties the record, so a test that compares call lists starts
        // without those made here.
        usb.takeCalls();
    }
};

// Reads, conversions and refusals of the fields are checked as a table, then the limits of
// alloc_transfer, then what a released transfer still answers.
TEST_F (TreskLuaUsbTransferTest, FieldsReadBackWhatWasWritten)
{
    // The result is the text that run() builds: the returned values joined by ", ", or "error: "
    // and the message.
    struct Case { const char* code; const char* result; };
    // Numbers are narrowed to the width of their field: endpoint 0x181 keeps its low byte 0x81,
    // which is 129, timeout -1 becomes 4294967295, and 2^40 leaves 0 in actual_length. Flags also
    // lose bits 2 and 4, with which libusb would free the buffer and the transfer itself: 7
    // becomes 1, while 0x1f9 becomes 0xf9, or 249. Buffer sizes are checked against a limit of
    // 2^24 instead, and a fraction is cut, so 2.9 gives 2 bytes.
    const Case cases[] =
    {
        { "local x = usb.alloc_transfer() return x.dev_handle, x.callback, x.buffer, x.timeout, x.flags", "nil, nil, nil, 0, 0" },
        { "t.callback = function() end return type(t.callback)", "thread" },
        { "t.actual_length = 3 return #t.buffer, t.buffer == string.rep('\\0', 64)", "64, true" },
        { "t.buffer = 'abc' return t.buffer, #t.buffer", "abc, 3" },
        { "t.buffer = 0 return t.buffer", "" },
        { "t.buffer = 2.9 return #t.buffer", "2" },
        { "t.timeout = '100' return t.timeout", "100" },
        { "t.timeout = -1 return t.timeout", "4294967295" },
        { "t.flags = 7 return t.flags", "1" },
        { "t.flags = 0x1f9 return t.flags", "249" },
        { "t.endpoint = 0x181 t.type = usb.transfer_type.bulk return t.endpoint, t.type", "129, 2" },
        { "t.status = -1 t.actual_length = 2^40 return t.status, t.actual_length", "-1, 0" },
        { "t.status = 12345 return t.status", "12345" },
        { "return t.dev_handle == h, t.foo, t.free == getmetatable(t).methods.free", "true, nil, true" },
        { "t.timeout = {}", "error: invalid value for field timeout (number expected, got table)" },
        { "t.flags = 'x'", "error: invalid value for field flags (number expected, got string)" },
        { "t.status = nil", "error: invalid value for field status (number expected, got nil)" },
        { "t.dev_handle = dev", "error: invalid value for field dev_handle (device_handle expected, got userdata)" },
        { "t.dev_handle = 1", "error: invalid value for field dev_handle (device_handle expected, got number)" },
        { "t.callback = 1", "error: invalid value for field callback (function expected, got number)" },
        { "t.buffer = {}", "error: invalid value for field buffer (string or number expected, got table)" },
        { "t.buffer = -1", "error: invalid value for field buffer (0 to 16777216 expected, got -1)" },
        { "t.buffer = 2^24 + 1", "error: invalid value for field buffer (0 to 16777216 expected, got 16777217)" },
        { "t.buffer = 1e300", "error: invalid value for field buffer (0 to 16777216 expected, got 9223372036854775807)" },
        { "t.foo = 1", "error: no setter for field foo" },
        { "getmetatable(t).getters.flags(h)",
          "error: test:1: bad argument #1 to 'flags' (struct libusb_transfer expected, got userdata)" },
        { "getmetatable(t).setters.callback(t)", "error: invalid value for field callback (function expected, got no value)" },
    };

    // The cases share t and run in order, so a row sees what earlier rows wrote. The 64-byte
    // check, for one, relies on the buffer from SetUp and must stay ahead of the rows that replace
    // it.
    for (auto& c : cases)
        EXPECT_EQ (lua.run (c.code), c.result) << c.code;

    // The first case allocated a transfer too, which would otherwise show up in the exact list
    // below.
    usb.takeCalls();
    // A missing count and nil both mean 0.
    EXPECT_EQ (lua.run ("usb.alloc_transfer() usb.alloc_transfer(nil) usb.alloc_transfer(3) return 1"), "1");
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "alloc 0", "alloc 0", "alloc 3" }));

    // The first 73 characters end just before "got", as the rest of the message differs with the
    // value. A change to the wording of the message has to change this length too.
    for (auto* count : { "-1", "65536", "1/0" })
        EXPECT_EQ (lua.run (std::string ("return usb.alloc_transfer(") + count + ")").substr (0, 73),
                   "error: test:1: bad argument #1 to 'alloc_transfer' (0 to 65535 expected, ") << count;
    EXPECT_EQ (lua.run ("return usb.alloc_transfer('x')"),
               "error: test:1: bad argument #1 to 'alloc_transfer' (number expected, got string)");
    // Refused counts are caught before the backend is called, so no allocation is recorded.
    EXPECT_TRUE (usb.takeCalls().empty());

    // Released: numbers and the buffer refuse, the environment's fields answer.
    EXPECT_EQ (lua.run ("t:free() return t.dev_handle == h, type(t.callback)"), "true, thread");
    // Lua 5.1 writes '?' where it finds no name for the function that failed. Here a field access
    // leads to the getter, whereas the getter called by name in the table above is reported as
    // 'flags'.
    EXPECT_EQ (lua.run ("return t.flags"), "error: bad argument #1 to '?' (context has already been deinitialized)");
    EXPECT_EQ (lua.run ("t.buffer = 'x'"), "error: bad argument #1 to '?' (context has already been deinitialized)");
    // A second free raises an error instead of releasing the transfer twice.
    EXPECT_EQ (lua.run ("t:free()"), "error: test:1: calling 'free' on bad self (context has already been deinitialized)");
}

TEST_F (TreskLuaUsbTransferTest, CompletionsCallBackWithTheDataOrTheCount)
{
    // The callback stores what it was given in the global got, because its arguments can't be
    // returned through handle_events.
    ASSERT_EQ (lua.run ("t.callback = function(transfer, data) got = { transfer == t, type(data), data, transfer.status } end "
                        "return t:submit()"), "true");
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "submit" }));

    // A scripted completion holds the status, the actual length and the bytes. The text has 12
    // characters but the length is 5, so the callback must see "hello" and nothing past it.
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 5, "hello, world" });
    EXPECT_EQ (lua.run ("return usb.handle_events(), got[1], got[2], got[3], got[4]"), "true, true, string, hello, 0");

    // Endpoint 2 has the direction bit clear, so the same callback now gets the count of bytes
    // sent, 6, in place of a string. The stall arrives as status 4: a failed transfer calls back
    // as well.
    ASSERT_EQ (lua.run ("got = nil t.endpoint = 2 t.buffer = '12345678' return t:submit()"), "true");
    usb.completions.push_back ({ LIBUSB_TRANSFER_STALL, 6, "" });
    EXPECT_EQ (lua.run ("return usb.handle_events_timeout(nil, 0), got[2], got[3], got[4]"), "true, number, 6, 4");

    // A failing submit leaves it the script's.
    usb.results["submit"] = { LIBUSB_ERROR_NO_DEVICE };
    // A refused submit returns nil, the name and the code rather than raising an error.
    EXPECT_EQ (lua.run ("return t:submit()"), "nil, LIBUSB_ERROR_NO_DEVICE, -4");
    // Both calls would raise an error if the failed submit had left the transfer marked as in
    // flight.
    EXPECT_EQ (lua.run ("t:free() h:close() return 1"), "1");
}

// An error must not escape from the callback into handle_events, which still returns true. The
// message is written to standard error instead.
TEST_F (TreskLuaUsbTransferTest, ACallbackErrorGoesToStandardErrorAndEventsGoOn)
{
    ASSERT_EQ (lua.run ("t.callback = function() error('boom') end return t:submit()"), "true");
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 1, "x" });

    testing::internal::CaptureStderr();
    const auto result = lua.run ("return usb.handle_events()");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "test:1: boom\n");
    EXPECT_EQ (result, "true");

    // Submitting again shows that the failed callback still gave the transfer back. An error value
    // that has no text is reported by its type.
    ASSERT_EQ (lua.run ("t.callback = function() error({}) end return t:submit()"), "true");
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 1, "x" });
    testing::internal::CaptureStderr();
    EXPECT_EQ (lua.run ("return usb.handle_events()"), "true");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "(error object is a table value)\n");
}

TEST_F (TreskLuaUsbTransferTest, ACallbackMayResubmitRewriteOrFreeItsTransfer)
{
    // Run 1 turns the transfer into an output one and resubmits it, so run 2 sees a count. Run 2
    // replaces the callback while that callback is still executing, and the replacement sets runs
    // to 10.
    ASSERT_EQ (lua.run ("runs = 0 "
                        "t.callback = function(transfer, data) runs = runs + 1 seen = data "
                        "  if runs == 1 then transfer.buffer = 'ab' transfer.endpoint = 2 assert(transfer:submit()) "
                        "  elseif runs == 2 then transfer.callback = function() runs = 10 end assert(transfer:submit()) "
                        "  end end "
                        "return t:submit()"), "true");

    // Three completions are queued at once, but one submit is outstanding at a time. A
    // resubmission made in a callback therefore waits for the next handle_events call, and the
    // counts below go up by one step per call.
    for (int i = 0; i < 3; ++i)
        usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 2, "xy" });

    EXPECT_EQ (lua.run ("usb.handle_events() return runs, seen"), "1, xy");
    EXPECT_EQ (lua.run ("usb.handle_events() return runs, seen"), "2, 2");
    // The replacement function is referenced by the transfer alone, so a collection here would
    // lose it if the transfer did not hold it.
    EXPECT_EQ (lua.run ("collectgarbage() usb.handle_events() return runs"), "10");

    // The transfer is released while its own callback is running, so the code that called the
    // callback must cope with the record being gone when it returns.
    ASSERT_EQ (lua.run ("t.callback = function(transfer) transfer:free() freed = true end return t:submit()"), "true");
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 0, "" });
    EXPECT_EQ (lua.run ("usb.handle_events() return freed, usb.get_device_list ~= nil"), "true, true");
    EXPECT_EQ (usb.liveTransfers(), 0);
}

TEST_F (TreskLuaUsbTransferTest, ATransferInFlightIsHeldAndGuarded)
{
    // After dropped is set to nil the script has no reference left to that transfer. In Lua 5.1
    // one full collection finalises a userdata and a later one frees its memory, hence the two
    // calls. The transfer has to survive both, since libusb still uses it.
    ASSERT_EQ (lua.run ("t.callback = function() called = true end assert(t:submit()) "
                        "dropped = usb.alloc_transfer() dropped.dev_handle = h dropped.endpoint = 0x81 dropped.buffer = 1 "
                        "dropped.callback = function(transfer) droppedBack = transfer.buffer end "
                        "assert(dropped:submit()) dropped = nil collectgarbage() collectgarbage() return 1"), "1");

    struct Case { const char* code; const char* error; };
    // Writes are refused because libusb owns the fields and the buffer until the completion.
    // Closing the handle is refused for the same reason. The two free rows reach one guard by a
    // method call and by a plain call, which changes just how Lua words the message.
    const Case cases[] =
    {
        { "t:free()", "test:1: calling 'free' on bad self (transfer is in flight)" },
        { "usb.alloc_transfer().free(t)", "test:1: bad argument #1 to 'free' (transfer is in flight)" },
        { "t.buffer = 1", "field buffer cannot be written while the transfer is in flight" },
        { "t.callback = print", "field callback cannot be written while the transfer is in flight" },
        { "t.dev_handle = h", "field dev_handle cannot be written while the transfer is in flight" },
        { "t.type = usb.transfer_type.control", "field type cannot be written while the transfer is in flight" },
        { "t.endpoint = 2", "field endpoint cannot be written while the transfer is in flight" },
        { "t.flags = 1", "field flags cannot be written while the transfer is in flight" },
        { "t.timeout = 5", "field timeout cannot be written while the transfer is in flight" },
        { "t.status = 1", "field status cannot be written while the transfer is in flight" },
        { "t.actual_length = 1", "field actual_length cannot be written while the transfer is in flight" },
        { "h:close()", "test:1: calling 'close' on bad self (device handle has transfers in flight)" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (c.code), std::string ("error: ") + c.error) << c.code;
    // A second submit is reported as a result, unlike the writes above, which raise errors.
    EXPECT_EQ (lua.run ("return t:submit()"), "nil, LIBUSB_ERROR_BUSY, -6");
    // Reading stays allowed in flight, and the values are those from before the refused writes:
    // endpoint 129 and 64 bytes, not 2 and 1.
    EXPECT_EQ (lua.run ("return t.type, t.endpoint, t.flags, t.timeout, #t.buffer"), "0, 129, 0, 0, 64");

    // libusb gives both back as they were submitted.
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 0, "" });
    // The completions go out in the order of submission: the empty one to t, the one with "z" to
    // the dropped transfer. One handle_events call delivers both.
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 1, "z" });
    EXPECT_EQ (lua.run ("usb.handle_events() return called, droppedBack"), "true, z");
    EXPECT_EQ (usb.faults, 0);

    // Once back, the transfer is the script's to change again.
    EXPECT_EQ (lua.run ("t.type = usb.transfer_type.bulk t.timeout = 5 t.status = 3 return t.type, t.timeout, t.status"),
               "2, 5, 3");
    // The dropped transfer is no longer held after its callback, so this collection releases it.
    // Without that, the count of live transfers below would be 1.
    EXPECT_EQ (lua.run ("collectgarbage() t:free() h:close() return 1"), "1");
    EXPECT_EQ (usb.liveTransfers(), 0);
}

// The handle is checked when it is assigned and again at submit, because it can be closed in
// between.
TEST_F (TreskLuaUsbTransferTest, SubmitNeedsALiveHandle)
{
    EXPECT_EQ (lua.run ("return usb.alloc_transfer():submit()"),
               "error: test:1: calling 'submit' on bad self (transfer has no dev_handle)");
    EXPECT_EQ (lua.run ("local x = usb.alloc_transfer() x.callback = print return x:submit()"),
               "error: test:1: calling 'submit' on bad self (transfer has no dev_handle)");
    // The closed handle is refused as the assigned value, so t keeps h for the next step.
    EXPECT_EQ (lua.run ("h2 = dev:open() h2:close() t.dev_handle = h2"),
               "error: bad argument #2 to '?' (context has already been deinitialized)");
    EXPECT_EQ (lua.run ("h:close() return t:submit()"),
               "error: test:1: calling 'submit' on bad self (context has already been deinitialized)");
    // Cancelling a transfer that was not submitted is answered without asking the backend, as the
    // count of cancel calls below shows.
    EXPECT_EQ (lua.run ("return t:cancel()"), "nil, LIBUSB_ERROR_NOT_FOUND, -5");

    const auto calls = usb.takeCalls();
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "submit"), 0);
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "cancel"), 0);
}

TEST_F (TreskLuaUsbTransferTest, CancelGivesTheTransferBackCancelled)
{
    // A successful cancel is just a request: the transfer stays in flight until events are
    // handled, and its status is read in the callback.
    ASSERT_EQ (lua.run ("t.callback = function(transfer) status = transfer.status end return t:submit(), t:cancel()"), "true, true");
    // The transfer is still in flight here, but its cancellation is already pending, so a second
    // request finds nothing to cancel.
    EXPECT_EQ (lua.run ("return t:cancel()"), "nil, LIBUSB_ERROR_NOT_FOUND, -5");
    EXPECT_EQ (lua.run ("usb.handle_events() return status == usb.TRANSFER_CANCELLED, t:cancel()"),
               "true, nil, LIBUSB_ERROR_NOT_FOUND, -5");
}

//==============================================================================
TEST (TreskLuaUsbTransferStatesTest, CompletionsRunInTheirOwnState)
{
    // The backend is declared before the states so that it is destroyed after them: their
    // destructors close Lua, which still calls the backend.
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);
    TreskUsbLua a, b;

    for (auto* state : { &a, &b })
        ASSERT_EQ (state->run (openDevice), "userdata");

    ASSERT_EQ (a.run ("t = usb.alloc_transfer() t.dev_handle = h t.endpoint = 0x81 t.buffer = 4 "
                      "t.callback = function(_, data) got = data end return t:submit()"), "true");

    // B's event handling completes A's transfer; its callback waits for A.
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 4, "abcd" });
    // Each state has its own globals, so B's got is nil whatever happens in A. The next line
    // checks that A's callback has not run yet either.
    EXPECT_EQ (b.run ("return usb.handle_events(), got"), "true, nil");
    EXPECT_EQ (a.run ("return got"), "nil");
    // No completion is queued for this call. The data comes from the one B's call took, kept until
    // A handles events.
    EXPECT_EQ (a.run ("return usb.handle_events_timeout(nil, 0), got"), "true, abcd");

    // Closing A with a transfer in flight cancels it and waits for it,
    // calling no Lua.
    ASSERT_EQ (a.run ("t.callback = function() io.stderr:write('called back\\n') end return t:submit()"), "true");
    // From here the record holds just what closing A does.
    usb.takeCalls();
    testing::internal::CaptureStderr();
    a.close();
    // The callback would have written to standard error, which can still be observed after the
    // state and its globals are gone.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    const auto calls = usb.takeCalls();
    const auto cancel = std::find (calls.begin(), calls.end(), "cancel");
    const auto complete = std::find (calls.begin(), calls.end(), "complete");
    const auto freed = std::find (calls.begin(), calls.end(), "free");
    ASSERT_NE (cancel, calls.end());
    ASSERT_NE (freed, calls.end());
    EXPECT_LT (cancel, complete);
    // This also proves that a completion was recorded: had it been missing, complete would equal
    // the end and could not come before freed.
    EXPECT_LT (complete, freed);
    EXPECT_EQ (usb.liveTransfers(), 0);
    EXPECT_EQ (usb.openHandles(), 1);   // B's

    // Closing A must leave the default context usable for B, which shares it.
    EXPECT_EQ (b.run ("return #usb.get_device_list(), usb.handle_events()"), "1, true");
    b.close();
    EXPECT_EQ (usb.openHandles(), 0);
    EXPECT_EQ (usb.faults, 0);
}

TEST (TreskLuaUsbTransferStatesTest, AHandleCollectedBeforeItsTransferWaitsForIt)
{
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);

    {
        // The inner scope closes the state at its end, before the calls are examined.
        TreskUsbLua lua;
        // The transfer is older than the handle, so the handle is finalised first.
        ASSERT_EQ (lua.run ("t = usb.alloc_transfer() " + std::string (openDevice)), "userdata");
        ASSERT_EQ (lua.run ("t.dev_handle = h t.buffer = 1 return t:submit()"), "true");
        usb.takeCalls();
    }

    const auto calls = usb.takeCalls();
    const auto cancel = std::find (calls.begin(), calls.end(), "cancel");
    const auto close = std::find (calls.begin(), calls.end(), "close handle1");
    ASSERT_NE (cancel, calls.end());
    ASSERT_NE (close, calls.end());
    // The handle's finaliser has to cancel the transfer first, since closing a handle under a
    // transfer in flight would leave libusb working on a closed device.
    EXPECT_LT (cancel, close);
    EXPECT_EQ (usb.liveTransfers(), 0);
    EXPECT_EQ (usb.openHandles(), 0);
    EXPECT_EQ (usb.faults, 0);
    usb.exit (nullptr);
}

//==============================================================================
TEST (TreskLuaUsbTransferRealTest, ATransferWithoutADeviceOverTheRealLibusb)
{
    // No backend override is installed, so these calls reach libusb itself. Allocating a transfer
    // and setting its fields needs neither a device nor usb.init().
    TreskUsbLua lua;
    EXPECT_EQ (lua.run ("t = usb.alloc_transfer() "
                        "t.endpoint = 0x81 t.type = usb.TRANSFER_TYPE_BULK t.timeout = 250 t.flags = 7 t.buffer = 'abc' "
                        "return t.endpoint, t.type, t.timeout, t.flags, t.buffer, t.status, t.actual_length, t.dev_handle"),
               "129, 2, 250, 1, abc, 0, 0, nil");
    EXPECT_EQ (lua.run ("return t:cancel()"), "nil, LIBUSB_ERROR_NOT_FOUND, -5");
    // free returns no values at all, not even nil, which select('#') tells apart.
    EXPECT_EQ (lua.run ("return select('#', t:free()), usb.alloc_transfer(2) ~= nil"), "0, true");
    EXPECT_EQ (lua.run ("return t:submit()"), "error: test:1: calling 'submit' on bad self (context has already been deinitialized)");

    // What ended the process in libusb before.
    EXPECT_EQ (lua.run ("return usb.alloc_transfer(-1)"),
               "error: test:1: bad argument #1 to 'alloc_transfer' (0 to 65535 expected, got -1)");
    EXPECT_EQ (lua.run ("return usb.alloc_transfer():submit()"),
               "error: test:1: calling 'submit' on bad self (transfer has no dev_handle)");
    EXPECT_EQ (lua.run ("usb.alloc_transfer().buffer = -1"),
               "error: invalid value for field buffer (0 to 16777216 expected, got -1)");
    // The collection finalises the transfers left over from the lines above, so their release runs
    // against libusb too.
    EXPECT_EQ (lua.run ("collectgarbage() return 1"), "1");
}

TEST (TreskLuaUsbTransferStatesTest, ATransferLibusbNeverGivesBackIsKeptNotFreed)
{
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);
    // The backend now accepts a cancel but doesn't complete the transfer, so the wait at closing
    // has to end by its time limit.
    usb.giveBackCancelled = false;

    {
        TreskUsbLua lua;
        ASSERT_EQ (lua.run (openDevice), "userdata");
        ASSERT_EQ (lua.run ("t = usb.alloc_transfer() t.dev_handle = h t.buffer = 1 return t:submit()"), "true");
        usb.takeCalls();
    }

    // Cancelled, waited for (a second at most), then left to libusb with its
    // handle open.
    const auto calls = usb.takeCalls();
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "cancel"), 1);
    // Freeing the transfer would release memory that libusb may still write to, so one transfer
    // and its handle are left behind on purpose.
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "free"), 0);
    EXPECT_EQ (usb.liveTransfers(), 1);
    EXPECT_EQ (usb.openHandles(), 1);
    EXPECT_EQ (usb.faults, 0);
}

TEST (TreskLuaUsbTransferStatesTest, ACallbackMayCloseItsHandleAndExitItsContext)
{
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);
    TreskUsbLua a, b;

    // By the time the callback runs, the transfer is no longer in flight, so closing the handle
    // and freeing the transfer are allowed there.
    ASSERT_EQ (a.run ("ctx = usb.init(true) h = ctx:open_device_with_vid_pid(1, 2) "
                      "t = usb.alloc_transfer() t.dev_handle = h t.buffer = 1 "
                      "t.callback = function(transfer) h:close() ctx:exit() transfer:free() done = true end "
                      "return t:submit()"), "true");

    // Completed in B's event handling, its callback runs first in A's next,
    // which then still waits on the context it was called with.
    usb.completions.push_back ({ LIBUSB_TRANSFER_COMPLETED, 1, "" });
    ASSERT_EQ (b.run ("return usb.init(), usb.handle_events_timeout(nil, 0)"), "true, true");
    usb.takeCalls();
    // Waits are recorded apart from the calls, and B's own wait must not be counted below.
    usb.waits.clear();

    EXPECT_EQ (a.run ("return ctx.handle_events(ctx), done"), "true, true");
    // The script exits the context before it frees the transfer, yet the exit is recorded last: it
    // is put off while handle_events is still using that context.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "close handle1", "free", "exit ctx1" }));
    ASSERT_EQ (usb.waits.size(), 1u);
    EXPECT_EQ (usb.waits[0].context, "ctx1");
    EXPECT_EQ (usb.liveContexts(), 0);
    EXPECT_EQ (usb.faults, 0);
}
